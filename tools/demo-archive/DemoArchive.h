#pragma once
// The demo archive: a realistic archive folder made with the archive store
// and the imaging library: records with names, dates and numbers, Group 4
// text pages and colour JPEG pages, full-text word tables, keywords, capture
// rows, a post-index folder with waiting pages and a library folder.

#include "tools/demo-archive/ArchiveSchema.h"
#include "tools/demo-archive/PageRenderer.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tvx::demo {

struct DemoOptions {
    QString root; // folder that receives <name>.QBX (and .QBL)
    QString name = QStringLiteral("DEMO");
    QString longName = QStringLiteral("Demo invoices");
    int records = 300;
    int maxPages = 4;    // pages per record: 1 .. maxPages
    int colourEvery = 6; // every n-th record gets a colour page (0: none)
    PageGeometry page;
    SchemaOptions schema;
    bool keywords = true;
    // Keywords of the list: the demo's texts, then numbered ones; every
    // fifth is a picture cell, the others text cells.
    int keywordCount = 12;
    int postIndexPages = 5;
    bool library = true;
    QString password;                               // empty: a record without password
    QString maximumSize = QStringLiteral("650,00"); // the INI text (650 MB)
    std::uint32_t seed = 1;
    std::function<void(int done, int total)> progress;
};

struct DemoResult {
    QString archivePath; // without ".QBX": what ArchivePath holds when it is open
    QString folder;      // the .QBX folder
    QString libraryPath; // without ".QBL", empty without a library
    int records = 0;
    int pages = 0;
    std::int64_t usedBytes = 0;
};

// Builds the archive; throws std::runtime_error with a description when a
// step fails (a folder that exists already is refused).
DemoResult buildDemoArchive(const DemoOptions& options);

struct LargeOptions {
    QString root;
    QString name = QStringLiteral("LARGE");
    int records = 1'000'000;
    int sharedPages = 16; // page files that every record's page row points to
    PageGeometry page{400, 560, 100};
    int level = 3; // 0 leaves the oldest layout, for upgrade benchmarks
    // The word tables of a recognised page text per record (OCRSearch and
    // OCRImages), for full-text benchmarks.
    bool fulltext = false;
    std::function<void(int done, int total)> progress;
};

// Database rows only (the pages are shared), made in large transactions.
DemoResult buildLargeArchive(const LargeOptions& options);

// The archive INI of a demo archive (five fields with masks and attributes).
void writeDemoIni(const QString& iniPath, const QString& longName, const QString& maximumSize);

} // namespace tvx::demo
