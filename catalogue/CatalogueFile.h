#pragma once
// The catalogue file checked before the program reads anything from it. A damaged catalogue (cut
// short, overwritten, emptied, with damaged pages, or a database of another program) is named with
// what is wrong with it and how to get it back, instead of failing later, at its first query, with
// a reason that points elsewhere ("an interrupted re-import", "the language cannot be read").

#include <string>

class DbConnection;

struct CatalogueFault {
    enum Kind {
        None,
        Empty,         // the file holds no byte
        NotADatabase,  // it does not begin with the header of an SQLite database (random bytes, another file)
        CutShort,      // it holds fewer bytes than the pages its header declares (half a file)
        Damaged,       // SQLite's integrity check finds damaged pages
        NotACatalogue, // a whole database without the catalogue's language table
        MissingTable,  // a catalogue without one of the other tables every run reads (detail: its name)
    };
    Kind kind = None;
    unsigned long long size = 0;     // the file's bytes (CutShort)
    unsigned long long declared = 0; // the bytes its header declares (CutShort)
    std::wstring detail;             // the integrity check's first finding (Damaged), the table (MissingTable)
};

// The file's own header, read without opening it as a database: empty, not the header SQLite
// writes (its 16 first bytes and a page size SQLite uses), or fewer bytes than the pages its header
// declares. A rollback journal or write-ahead log beside the file (a writer that was killed) makes
// the page count the journal's to put right, and it is not judged then.
CatalogueFault CheckCatalogueHeader(const std::string& path);

// The open catalogue's integrity: SQLite's quick check (every page of every table and index read
// and its structure checked, without comparing the indexes with their tables; about 10 ms on the
// shipped catalogue, its pages read through a memory map for the check), then the language table
// every start reads and the other tables every run reads (the units, the towns, the items: a table
// dropped from the catalogue is named, not blamed on the project a run reads later). True with fault set (None when the catalogue passed); false when the check
// could not run to its end for a reason that says nothing of the file (a rollback that a read-only
// connection cannot do, a lock another process holds).
// pagesKnownWhole (the file is the one a check passed before: CatalogueKnownWhole) leaves out the
// reading of every page and checks the tables alone.
bool CheckCatalogueIntegrity(DbConnection& db, CatalogueFault& fault, bool pagesKnownWhole = false);

// The catalogue file as it is now, to know it again at the next start: its full path, its device
// and node, its size, the times of the last change of its bytes and of its entry (to the
// tenth of a microsecond; the second changes with every write, and no tool sets it back) and its header's
// change counter. "" when the file cannot be read, or a rollback journal or write-ahead log beside
// it holds bytes (its pages are the journal's to put right). Every start reads every page of the
// catalogue otherwise (a good part of an unattended run's time): a file that passed the check and
// is the same file since is whole as it was then.
std::string CatalogueFileStamp(const std::string& path);
// True when the mark file at markPath says that the file of this stamp passed the whole check.
bool CatalogueKnownWhole(const std::string& markPath, const std::string& stamp);
// Writes the stamp of a file that passed the whole check to markPath (whole or not at all: written
// beside it and renamed into place, so that runs at the same time never read half a mark). A mark
// that cannot be written is no fault: the next start checks the pages again.
void RememberCatalogueWhole(const std::string& markPath, const std::string& stamp);

// The fault in words ("the file is cut short: it holds 1699840 of the 3399680 bytes it declares"),
// in English (standard error, the log) or in the program's language (a window).
std::wstring DescribeCatalogueFault(const CatalogueFault& fault, bool programLanguage);

// The refusal of the catalogue at path with its fault and how to get it back: delete it, and the
// next start of the window program builds it again from the workbooks of dataFolder (or
// tovra-catalogue does); put back the copy backupPath the last re-import made, when it exists; in an
// installed program folder, which the program never writes, install the program again or build it
// with tovra-catalogue. English, or the program's language.
std::wstring DescribeCatalogueRefusal(const std::wstring& path, const CatalogueFault& fault,
                                      const std::wstring& dataFolder, const std::wstring& backupPath, bool installed,
                                      bool programLanguage);
