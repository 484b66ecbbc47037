#pragma once
// The archive INI (QBXDATA.INI): the field definitions, sizes, paths and
// options of an archive, and the per-user groups that fall back to a shared
// section when their leading key is empty.

#include "archive/location/ArchiveFolder.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tvx::archive {

struct FieldDefinition {
    QString name; // caption; empty: the field is not used
    std::int16_t mustExist = 0;
    std::int16_t verifyDate = 0;
    QString mask;
    QString maskChars;
    std::int32_t length = 0;
    std::int32_t attribute = 0;
};

// Sizes of the archive window's field area, in twips.
struct FieldRowLayout {
    std::array<std::int32_t, 5> boxWidth{};
    std::int32_t panelWidth = 2000; // panText
    std::int32_t panelHeight = 0;
    std::int32_t lastTop = 0;
    std::array<std::int32_t, 6> buttonTop{};
    std::int32_t rowWidth = 0;       // labels
    std::int32_t containerWidth = 0; // cmdCommand1, KVContainer2
    std::int32_t containerHeight = 0;
};

// The window's geometry that the layout depends on.
struct FieldRowMetrics {
    // Width in twips of `letters` letters "O" in the window's font.
    std::function<std::int32_t(std::int32_t letters)> textWidth;
    std::int32_t buttonHeight = 375;
    std::array<std::int32_t, 5> boxTop{};
    bool cellsShown = false; // cells in use and not HideCells
};

FieldRowLayout computeFieldRowLayout(const std::array<FieldDefinition, 5>& fields,
                                     const FieldRowMetrics& metrics);

struct LibraryWindowOptions {
    bool FolderListShown = false;
    bool SearchAllFolders = true;
    bool CombineWithAnd = true;
    std::int32_t LastFolderIndex = 0;
    bool ShowFolderNames = false;
    bool ShowMediaIDs = false;
    std::int16_t FolderCount = 0;
};

struct ArchiveConfiguration {
    std::array<FieldDefinition, 5> fields;
    FieldRowLayout layout;
    LibraryWindowOptions library;
    bool BarcodeChecksum = false;
    bool BarcodeNeedleprint = false;
    bool BarcodeRotation = false;
    std::int16_t BarcodeType = 1;
    bool ImageFilterUse = false;
    std::array<std::int32_t, 9> ImageFilterWeights{1, 2, 1, 2, 3, 2, 1, 2, 1};
    std::int32_t ImageFilterThreshold = 6;
    QString ImportPath;
    QString ExportPath;
    QString ExportDelimiter = QStringLiteral(",");
    QString ExportCounter = QStringLiteral("1500");
    bool ExportMultiPages = false;
    std::int32_t ImportStorageFormat = 0;
    QString ImportDefinitionFile;
    std::int16_t ExtSearchAndOr = 0;
    bool ExtSearchShowFields = true;
    std::int16_t ExtSearchUseKeywords = 0;
};

// What reading the archive INI needs to know.
struct ArchiveConfigSource {
    QString iniFile;     // the archive INI
    QString archivePath; // the open archive or library, without its folder extension
    bool library = false;
    FieldRowMetrics metrics; // the archive window's geometry for the field-row layout
};

// Reads the archive configuration: False when read to the end, True when an
// error stopped it (what was read before stays). `maximumSize` receives the
// archive's "Maximum Size" in bytes when it was read.
bool readArchiveConfiguration(const ArchiveConfigSource& source, ArchiveConfiguration& config,
                              std::optional<std::int64_t>& maximumSize);

// "Maximum Size": a comma makes the number before it megabytes, otherwise
// the text's leading number counts in bytes.
std::int64_t parseMaximumSize(const QString& text);
// The leading number of a text as a whole number (VB's Val, rounded).
std::int32_t leadingNumber(const QString& text);

} // namespace tvx::archive
