#pragma once
// The layout of archive, library, personal hit-list and keyword databases
// as the archiving product creates them (column order as the program reads
// them by position). The retrieval program itself never creates an archive
// database; the demo tool and the tests do, in every layout level the
// program must open and upgrade.

#include "platform/dao/Database.h"

#include <filesystem>

namespace tvx::demo {

struct SchemaOptions {
    // 0: the oldest layout (Search 12 columns, Images 3); 1 adds Note and
    // Memo; 2 adds Annotations; 3 adds Side.
    int level = 3;
    bool cells = true;     // Search has the keyword-cell column Cells
    bool fulltext = true;  // OCRSearch and OCRImages
    bool ascent = true;    // the capture table
    bool library = false;  // Crypt and DiskNumber columns
    bool personal = false; // the personal hit list's columns
};

dao::Database createArchiveDatabase(const std::filesystem::path& file,
                                    const SchemaOptions& options = {});
dao::Database createKeywordDatabase(const std::filesystem::path& file);

} // namespace tvx::demo
