/*
 * Runs the update check against a page given by a file address or by a small HTTP server on the
 * loopback address. A test first writes the stored page exportUpdate.dat and sets its age, then
 * gives the address, then calls CheckUpdateThread and looks at the return code, the stored page,
 * the messages shown and the log. The codes expected here are 0 when the check is switched off, 1
 * when the page was fetched without a question, 2 when a changed page led to a question and -1
 * when the download failed. The age must be set after the page is written, since writing renews
 * the file time.
 */
#include "core/Log.h"
#include "core/Strings.h"
#include "core/UiServices.h"
#include "core/UpdateCheck.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using testsupport::TempAppFolder;
namespace fs = std::filesystem;

namespace {

// A one-request HTTP server on the loopback address answering with a fixed status and body.
class OneShotServer {
public:
    // The socket already listens when the constructor returns, so a client that connects before
    // serve() reaches accept waits in the queue instead of being refused.
    OneShotServer(int status, std::string body) : m_status(status), m_body(std::move(body))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide;
        // getsockname reads the chosen one back for url().
        addr.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        ::listen(m_fd, 1);
        // Started last: serve() reads m_fd, m_status and m_body without a lock, so they must be
        // set before the thread exists.
        m_thread = std::thread([this]() { serve(); });
    }
    // The shutdown wakes a serve() still blocked in accept when no request came; without it the
    // join would wait for ever.
    ~OneShotServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::wstring url() const { return L"http://127.0.0.1:" + std::to_wstring(m_port) + L"/update.html"; }

private:
    // Answers one connection whatever it asks for: the request is read but not looked at, so any
    // path gets the same status and body.
    void serve()
    {
        int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return;
        char buf[2048];
        (void)::recv(client, buf, sizeof(buf), 0);
        std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " X\r\nContent-Length: " +
                            std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        (void)::send(client, reply.data(), reply.size(), 0);
        ::close(client);
    }
    int m_status;
    std::string m_body;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

struct UpdateFixture : ::testing::Test {
    TempAppFolder app;
    HeadlessUi ui;
    UpdateCheckInputs inputs{L"", L"Ricerca aggiornamenti", L"Nuova versione: aprire?", L"Tovra"};

    void SetUp() override
    {
        SetUi(&ui);
        ASSERT_TRUE(OpenLogFileNamed(L"update.log"));
        app.write("vadeduvod.url", "[InternetShortcut]\r\nURL=https://example.invalid/update\r\n");
    }
    // Runs before the ui member is destroyed, so the program is not left with a pointer to a dead
    // object.
    void TearDown() override { SetUi(nullptr); }

    fs::path dat() const { return app.path() / "exportUpdate.dat"; }
    // The page must exist already: last_write_time throws on a missing file.
    void ageDat(std::chrono::hours age) const
    {
        fs::last_write_time(dat(), fs::file_time_type::clock::now() - age);
    }
    std::string log() const { return TempAppFolder::read(app.path() / "update.log"); }
};

}  // namespace

// A missing page is due at once. The near limit is 86400 - 61 = 86339 seconds, not yet a day; one
// second past the day is due.
TEST_F(UpdateFixture, DueAfterTwentyFourWholeHours)
{
    EXPECT_TRUE(IsUpdateDownloadDue(app.folder() + L"exportUpdate.dat", std::time(nullptr)));
    app.write("exportUpdate.dat", "page");
    const std::time_t written = std::time(nullptr);
    EXPECT_FALSE(IsUpdateDownloadDue(app.folder() + L"exportUpdate.dat", written + 24 * 3600 - 61));
    EXPECT_TRUE(IsUpdateDownloadDue(app.folder() + L"exportUpdate.dat", written + 24 * 3600 + 1));
    EXPECT_FALSE(IsUpdateDownloadDue(app.folder() + L"exportUpdate.dat", written - 48 * 3600));  // file in the future
}

// Either missing piece alone gives 0. The page named in the first half does not exist, so a
// download attempt would have given -1 instead.
TEST_F(UpdateFixture, SwitchedOffWithoutShortcutOrAddress)
{
    fs::remove(app.path() / "vadeduvod.url");
    inputs.url = L"file://" + app.folder() + L"page.html";
    EXPECT_EQ(CheckUpdateThread(inputs), 0);
    app.write("vadeduvod.url", "[InternetShortcut]\r\nURL=x\r\n");
    inputs.url.clear();
    EXPECT_EQ(CheckUpdateThread(inputs), 0);
    EXPECT_FALSE(fs::exists(dat()));
}

// With no stored page there is nothing to compare with, so the new one is kept without a question.
TEST_F(UpdateFixture, FirstDownloadOnlyStoresThePage)
{
    app.write("page.html", "version 4.0.1");
    inputs.url = L"file://" + app.folder() + L"page.html";
    EXPECT_EQ(CheckUpdateThread(inputs), 1);
    EXPECT_EQ(TempAppFolder::read(dat()), "version 4.0.1");
    EXPECT_TRUE(ui.messages.empty());
}

// The new page is stored even though the user answers no.
TEST_F(UpdateFixture, ChangedPageAsksTheUser)
{
    app.write("exportUpdate.dat", "version 4.0.0");
    ageDat(std::chrono::hours(25));
    OneShotServer server(200, "version 4.0.1");
    inputs.url = server.url();
    ui.yesNoAnswer = IDNO;
    EXPECT_EQ(CheckUpdateThread(inputs), 2);
    EXPECT_EQ(TempAppFolder::read(dat()), "version 4.0.1");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Nuova versione: aprire?");
    EXPECT_EQ(ui.messages[0].caption, L"Tovra");
    // The low four bits of the flags hold the button set; icon and default button bits are masked
    // off.
    EXPECT_EQ(ui.messages[0].flags & 0xF, static_cast<unsigned>(MB_YESNOCANCEL));
}

TEST_F(UpdateFixture, SamePageDoesNotAsk)
{
    app.write("exportUpdate.dat", "version 4.0.0");
    ageDat(std::chrono::hours(30));
    OneShotServer server(200, "version 4.0.0");
    inputs.url = server.url();
    EXPECT_EQ(CheckUpdateThread(inputs), 1);
    EXPECT_TRUE(ui.messages.empty());
}

// The 404 body differs from the stored page, so without a look at the status it would count as a
// new version and overwrite it.
TEST_F(UpdateFixture, ErrorPageIsNotTakenForAnUpdate)
{
    app.write("exportUpdate.dat", "version 4.0.0");
    ageDat(std::chrono::hours(30));
    OneShotServer server(404, "<html>not found</html>");
    inputs.url = server.url();
    EXPECT_EQ(CheckUpdateThread(inputs), -1);
    EXPECT_EQ(TempAppFolder::read(dat()), "version 4.0.0");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_NE(log().find("GetSourceHtml::OpenURL : ERROR code : 404"), std::string::npos) << log();
}

TEST_F(UpdateFixture, UnreachableServerKeepsTheOldPage)
{
    app.write("exportUpdate.dat", "version 4.0.0");
    ageDat(std::chrono::hours(30));
    // A missing local file makes the download fail without any network.
    inputs.url = L"file://" + app.folder() + L"missing.html";
    EXPECT_EQ(CheckUpdateThread(inputs), -1);
    EXPECT_EQ(TempAppFolder::read(dat()), "version 4.0.0");
    EXPECT_NE(log().find("GetSourceHtml::OpenURL : ERROR code : "), std::string::npos);
}

// The files are named without a folder, so the names are looked up in the application folder. The
// address is everything after the first equals sign, a later one included; no address line or no
// file gives an empty text.
TEST(UpdateShortcut, ReadsTheUrlLine)
{
    TempAppFolder app;
    app.write("a.url", "[InternetShortcut]\r\nIconIndex=0\r\nURL=https://example.invalid/x?y=1\r\n");
    app.write("b.url", "no url here");
    EXPECT_EQ(ReadShortcutUrl(L"a.url"), L"https://example.invalid/x?y=1");
    EXPECT_EQ(ReadShortcutUrl(L"b.url"), L"");
    EXPECT_EQ(ReadShortcutUrl(L"missing.url"), L"");
}
