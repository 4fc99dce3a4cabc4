#include "calcui/iso/IsoCurveDialog.h"

#include "calc/veltar/VeltarSolver.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "core/TextConv.h"
#include "core/UiServices.h"
#include "core/texts/AirVelocityMap.h"
#include "core/texts/Apply.h"
#include "core/texts/Close.h"
#include "core/texts/DistanceToHoles.h"
#include "core/texts/Highest.h"
#include "core/texts/IsoLines.h"
#include "core/texts/Lowest.h"
#include "core/texts/Map.h"
#include "core/texts/PositionM.h"
#include "core/texts/Scale.h"
#include "core/texts/Tovra3D.h"
#include "core/texts/VelocityMS.h"
#include "document/project/Hooks.h"
#include "document/project/SolarDoc.h"
#include "view3d/gl/GlSupport.h"

#include <GL/gl.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cmath>

namespace
{
enum ControlId {
    IdIsoLines = 1068,
    IdX = 1069,
    IdY = 1070,
    IdVelocity = 1071,
    IdDistance = 1072,
    IdMin = 1073,
    IdMax = 1074,
    IdApply = 1099,
    IdPlaceholder = 1101,
    IdColourMap = 1103,
};

// The window's title and the caption of the pointer's position (language texts).
constexpr int kTextTitle = txt::AirVelocityMap;
constexpr int kTextPosition = txt::PositionM;

wxString text(int id)
{
    return wxString(GetLanguageString(id));
}

void setColour(const Vec3& c)
{
    glColor3d(c.x, c.y, c.z);
}
} // namespace

// ---------------------------------------------------------------- dialog

IsoCurveDialog::IsoCurveDialog(wxWindow* parent, SolarDoc* sub, CSolverVeltar* s, const std::wstring& base)
    : solver(s), subProject(sub), exportBase(base), exportMode(!base.empty())
{
    if (exportMode)
        return; // the picture needs no window
    // Titled for what it shows (the group box of the colour range keeps its own word).
    Create(parent, wxID_ANY, text(kTextTitle), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    SetClientSize(ConvertDialogToPixels(wxSize(649, 435)));
    auto at = [this](int x, int y, int w, int h) {
        return std::pair<wxPoint, wxSize>(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
    };
    auto label = [&](int caption, int x, int y, int w, int h) {
        const auto r = at(x, y, w, h);
        new wxStaticText(this, wxID_ANY, text(caption), r.first, r.second);
    };
    auto edit = [&](int id, int x, int y, int w, int h, bool readOnly) {
        const auto r = at(x, y, w, h);
        return new wxTextCtrl(this, id, wxEmptyString, r.first, r.second, readOnly ? wxTE_READONLY : 0);
    };
    const auto ph = at(7, 6, 578, 422);
    m_placeholder = wxRect(ph.first, ph.second);
    // The read-outs' captions take the column's whole width, so none is cut.
    label(kTextPosition, 591, 12, 56, 8);
    m_readouts[0] = edit(IdX, 591, 23, 47, 14, true);
    m_readouts[1] = edit(IdY, 591, 41, 48, 14, true);
    label(txt::DistanceToHoles, 591, 64, 56, 8);
    m_readouts[3] = edit(IdDistance, 591, 74, 47, 14, true);
    label(txt::VelocityMS, 592, 95, 56, 8);
    m_readouts[2] = edit(IdVelocity, 591, 106, 47, 14, true);
    {
        const auto r = at(596, 138, 45, 10);
        m_isoLines = new wxCheckBox(this, IdIsoLines, text(txt::IsoLines), r.first, r.second);
    }
    {
        const auto r = at(597, 155, 36, 10);
        m_colourMap = new wxCheckBox(this, IdColourMap, text(txt::Map), r.first, r.second);
    }
    {
        const auto r = at(590, 193, 52, 96);
        new wxStaticBox(this, wxID_ANY, text(txt::Scale), r.first, r.second);
    }
    label(txt::Lowest, 598, 207, 38, 8);
    m_min = edit(IdMin, 596, 218, 40, 14, false);
    label(txt::Highest, 598, 238, 40, 8);
    m_max = edit(IdMax, 597, 247, 40, 14, false);
    {
        const auto r = at(592, 266, 50, 14);
        new wxButton(this, IdApply, text(txt::Apply), r.first, r.second);
        const auto ok = at(592, 414, 50, 14);
        new wxButton(this, wxID_OK, text(txt::Close), ok.first, ok.second);
    }
    Bind(wxEVT_CHECKBOX, &IsoCurveDialog::onRedraw, this, IdIsoLines);
    Bind(wxEVT_CHECKBOX, &IsoCurveDialog::onRedraw, this, IdColourMap);
    Bind(wxEVT_BUTTON, &IsoCurveDialog::onApply, this, IdApply);
    Bind(wxEVT_CLOSE_WINDOW, &IsoCurveDialog::onClose, this);
}

IsoCurveDialog::~IsoCurveDialog()
{
    release();
}

void IsoCurveDialog::release()
{
    if (m_released)
        return;
    m_released = true;
    if (solver)
        solver->FreeGrid();
    // The plot drew with its own context: the design view draws again with its own.
    if (subProject && subProject->glView)
        subProject->glView->Invalidate();
}

bool IsoCurveDialog::Prepare()
{
    settings.decimals = 2;
    if (!solver)
        return false;
    if (!exportMode) {
        m_isoLines->SetValue(settings.showIsoLines);
        m_colourMap->SetValue(settings.showColourMap);
        m_min->SetValue(wxString(FormatFloatPrec(solver->m_isoMin, 1)));
        m_max->SetValue(wxString(FormatFloatPrec(solver->m_isoMax, 1)));
    }
    aspect = solver->m_gridRoomHeight != 0 ? solver->m_gridRoomWidth / solver->m_gridRoomHeight : 1.0f;
    if (exportMode) {
        // The picture needs no window: the plot has the placeholder's size at the usual font.
        plot = IsoExportPlot(*solver);
        exported = ExportIsoMap(*solver, settings, exportBase);
        return true;
    }
    const wxRect ph = m_placeholder;
    plot = FitPlotRect(ph.GetLeft(), ph.GetTop(), ph.GetLeft() + ph.GetWidth(), ph.GetTop() + ph.GetHeight(), aspect);
    if (!SetupIsoGrid(*solver, plot, settings.cellPixels)) {
        WriteLog(L"Iso-curve map: the grid of {} x {} pixels cannot be made.", plot.Width(), plot.Height());
        return false;
    }
    ComputeIsoLines(*solver);
    if (!m_plot)
        m_plot = new IsoPlotWindow(this, wxRect(plot.left, plot.top, plot.Width(), plot.Height()));
    settings.decimals = 2;
    return true;
}

int IsoCurveDialog::ShowModal()
{
    if (exportMode) {
        Prepare();
        release();
        return wxID_OK;
    }
    Prepare();
    const int answer = wxDialog::ShowModal();
    release();
    return answer;
}

void IsoCurveDialog::SetRange(const wxString& lowest, const wxString& highest)
{
    if (m_min)
        m_min->SetValue(lowest);
    if (m_max)
        m_max->SetValue(highest);
}

void IsoCurveDialog::ApplyRange()
{
    if (!solver || !m_min || !m_max)
        return;
    std::wstring refusal;
    if (ApplyIsoRange(*solver, m_min->GetValue().ToStdWstring(), m_max->GetValue().ToStdWstring(), &refusal) &&
        m_plot)
        m_plot->Render();
    if (!refusal.empty())
        Ui().MessageBox(refusal, GetLanguageString(txt::Tovra3D), MB_OK | MB_ICONWARNING);
}

void IsoCurveDialog::onRedraw(wxCommandEvent&)
{
    if (m_plot)
        m_plot->Render();
}

void IsoCurveDialog::onApply(wxCommandEvent&)
{
    ApplyRange();
}

void IsoCurveDialog::onClose(wxCloseEvent& e)
{
    release();
    e.Skip();
}

void ConfigureIsoDialog(IsoCurveDialog& d, const std::wstring& name)
{
    d.settings = IsoSettingsFor(name);
}

// ---------------------------------------------------------------- plot window

namespace
{
wxGLAttributes& plotAttributes()
{
    static wxGLAttributes a;
    static bool made = false;
    if (!made) {
        a.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        made = true;
    }
    return a;
}
} // namespace

IsoPlotWindow::IsoPlotWindow(IsoCurveDialog* d, const wxRect& rect)
    : wxGLCanvas(d, plotAttributes(), wxID_ANY, rect.GetPosition(), rect.GetSize()), dialog(d)
{
    highlight = d->solver ? static_cast<int>(d->solver->m_isoLevels.size()) : 0;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &IsoPlotWindow::onPaint, this);
    Bind(wxEVT_MOTION, &IsoPlotWindow::onMouse, this);
}

IsoPlotWindow::~IsoPlotWindow() = default;

void IsoPlotWindow::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render(true);
}

bool IsoPlotWindow::Render(bool present)
{
    if (!IsShownOnScreen())
        return false;
    if (!m_context)
        m_context = std::make_unique<wxGLContext>(this);
    if (!m_context->IsOK() || !SetCurrent(*m_context))
        return false;
    const CSolverVeltar* s = dialog->solver;
    const IsoMapSettings& o = dialog->settings;
    const wxSize size = GetClientSize();
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (s) {
        const double L = s->m_gridRoomWidth, H = s->m_gridRoomHeight, sp = o.gridSpacing > 0 ? o.gridSpacing : 1.0;
        const bool map = dialog->ColourMapShown(), lines = dialog->IsoLinesShown();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, o.scale * L, 0, o.scale * H, o.depth, -o.depth);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glShadeModel(GL_SMOOTH);
        // Colour map.
        if (map && s->m_ni >= 2 && s->m_nj >= 2) {
            glBegin(GL_QUADS);
            for (int i = 0; i + 1 < s->m_ni; ++i)
                for (int j = 0; j + 1 < s->m_nj; ++j) {
                    const int ci[4] = {i, i + 1, i + 1, i}, cj[4] = {j, j, j + 1, j + 1};
                    for (int k = 0; k < 4; ++k) {
                        setColour(ScaleColour(*s, s->m_gridSpeed[ci[k]][cj[k]]));
                        const Vec3& p = s->m_gridPoints[ci[k]][cj[k]];
                        glVertex3d(p.y, p.z, 0);
                    }
                }
            glEnd();
        }
        // Reference grid.
        glShadeModel(GL_FLAT);
        glDisable(GL_LINE_SMOOTH);
        glColor3d(0.6, 0.6, 0.6);
        const int nx = static_cast<int>(L / sp), ny = static_cast<int>(H / sp);
        glBegin(GL_LINES);
        for (int k = 0; k < ny; ++k)
            glVertex2d(0, k * sp), glVertex2d(L, k * sp);
        for (int k = 0; k < nx; ++k)
            glVertex2d(k * sp, 0), glVertex2d(k * sp, H);
        glEnd();
        // Iso-lines.
        const int levels = static_cast<int>(s->m_isoLevels.size());
        if (lines && !s->m_isoLines.empty()) {
            for (int i = 0; i < levels && i < static_cast<int>(s->m_isoLines.size()); ++i) {
                const bool lit = i == highlight;
                if (map || lit)
                    glColor3d(0, 0, 0);
                else
                    setColour(ScaleColour(*s, s->m_isoLevels[i]));
                glLineWidth(lit ? 2 : 1);
                if (lit)
                    glEnable(GL_LINE_SMOOTH);
                else
                    glDisable(GL_LINE_SMOOTH);
                glBegin(GL_LINES);
                for (const IsoSegment& seg : s->m_isoLines[i]) {
                    glVertex3d(seg.start.y, seg.start.z, s->m_isoLevels[i]);
                    glVertex3d(seg.end.y, seg.end.z, s->m_isoLevels[i]);
                }
                glEnd();
            }
            glLineWidth(1);
            if (highlight >= 0 && highlight < levels) {
                map ? glColor3d(1, 1, 1) : glColor3d(0, 0, 0);
                GlPrintBitmapText(mouseX, mouseY, 0,
                                  FormatFloatPrec(s->m_isoLevels[highlight], o.decimals) + L" [m/s]");
            }
        }
        // Duct outline and hole rows.
        const double R = s->m_outerDiameter / 2.0;
        glEnable(GL_LINE_SMOOTH);
        glLineWidth(2);
        glColor3d(0.7, 0.7, 0.7);
        glBegin(GL_LINE_LOOP);
        for (int a = 0; a < 360; ++a) {
            if (s->m_gridShape == 2 && a >= 1 && a <= 179)
                continue;
            const double r = a * 3.1415927 / 180;
            glVertex2d(s->m_posOA + std::cos(r) * R, s->m_posOB + std::sin(r) * R);
        }
        glEnd();
        glColor3d(0.8, 0, 0);
        glBegin(GL_LINES);
        for (const holeRowStrip& strip : s->m_strips)
            for (const holeRow& h : strip.rows) {
                const double r = h.direction * 3.1415927 / 180;
                glVertex2d(s->m_posOA + std::cos(r) * R * 0.85, s->m_posOB + std::sin(r) * R * 0.85);
                glVertex2d(s->m_posOA + std::cos(r) * R * 1.15, s->m_posOB + std::sin(r) * R * 1.15);
            }
        glEnd();
        glPointSize(3.5f);
        glBegin(GL_POINTS);
        for (const holeRowStrip& strip : s->m_strips)
            for (const holeRow& h : strip.rows)
                glVertex2d(h.y, h.z);
        glEnd();
        glPointSize(1);
        glLineWidth(1);
        // Axis labels.
        glShadeModel(GL_FLAT);
        glDisable(GL_LINE_SMOOTH);
        map ? glColor3d(1, 1, 1) : glColor3d(0, 0, 0);
        for (int k = 0; k < nx; ++k)
            GlPrintBitmapText(k * sp + 0.005 * L, 0.005 * L, 0, FormatFloatPrec(static_cast<float>(k * sp), 1));
        for (int k = 1; k < ny; ++k)
            GlPrintBitmapText(0.005 * L, 0.006 * H + k * sp, 0, FormatFloatPrec(static_cast<float>(k * sp), 1));
        // Colour scale in its own corner viewport.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glViewport(30, 30, 40, 160);
        glOrtho(-20, 60, -20, 180, o.depth, -o.depth);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glShadeModel(GL_SMOOTH);
        glBegin(GL_QUADS);
        float t = 0;
        for (int k = 0; k < 10; ++k) {
            const float next = t + 0.1f;
            setColour(ValueToColor(t));
            glVertex2d(0, 16 * k), glVertex2d(30, 16 * k);
            setColour(ValueToColor(next));
            glVertex2d(30, 16 * (k + 1)), glVertex2d(0, 16 * (k + 1));
            t = next;
        }
        glEnd();
        glShadeModel(GL_FLAT);
        map ? glColor3d(1, 1, 1) : glColor3d(0, 0, 0);
        // The labels sit right of the scale, outside its little viewport: draw them in a wider one.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glViewport(30, 30, 200, 160);
        glOrtho(-20, 380, -20, 180, o.depth, -o.depth);
        glMatrixMode(GL_MODELVIEW);
        for (int k = 0; k <= 10; ++k)
            GlPrintBitmapText(38, 16 * k, 0,
                              FormatFloatPrec(s->m_isoMin + k * (s->m_isoMax - s->m_isoMin) / 10, o.decimals));
        GlPrintBitmapText(-5, -20 + 4, 0, L"Velocit\u00e0 [m/s]");
        glBegin(GL_LINES);
        for (int k = 0; k <= 10; ++k)
            glVertex2d(30, 16 * k), glVertex2d(34, 16 * k);
        glEnd();
        glBegin(GL_LINE_LOOP);
        glVertex2d(0, 0), glVertex2d(0, 160), glVertex2d(29.5, 160), glVertex2d(29.5, 0);
        glEnd();
        glDisable(GL_BLEND);
        glViewport(0, 0, size.x, size.y);
    }
    if (present)
        SwapBuffers();
    return true;
}

std::vector<unsigned char> IsoPlotWindow::ReadFrame()
{
    std::vector<unsigned char> rgb;
    if (!Render(false))
        return rgb;
    const wxSize size = GetClientSize();
    rgb.resize(static_cast<size_t>(size.x) * size.y * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

wxColour IsoPlotWindow::ReadPixel(int x, int y)
{
    if (!Render(false))
        return *wxBLACK;
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, GetClientSize().y - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return wxColour(rgba[0], rgba[1], rgba[2]);
}

void IsoPlotWindow::MouseAt(int x, int y)
{
    const CSolverVeltar* s = dialog->solver;
    if (!s)
        return;
    const IsoReadout r = ReadIso(*s, x, y, dialog->plot.Height(), dialog->settings.cellPixels);
    mouseX = r.x;
    mouseY = r.y;
    if (dialog->IsoLinesShown()) {
        highlight = r.highlight;
        Render(true);
    }
    for (int i = 0; i < 4; ++i)
        if (dialog->Readout(i))
            dialog->Readout(i)->ChangeValue(wxString(r.texts[i]));
}

void IsoPlotWindow::onMouse(wxMouseEvent& e)
{
    MouseAt(e.GetX(), e.GetY());
}
