#pragma once
// The floor of the search road: what searching, showing the first record
// and painting cannot do with less. The first 50 hit rows of all columns and
// the record's page rows read by hand with SQLite, the page decoded with
// libtiff, and the page, the grid's cells and the fields painted with
// QPainter onto canvases of the size the windows have. The search and the
// road benchmarks measure themselves against it.

#include "archive/location/PagePaths.h"
#include "bench/common/RawArchive.h"
#include "tools/demo-archive/DemoArchive.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvx::bench {

inline constexpr int kFirstRows = 50;
inline constexpr int kFieldColumns = 6; // the five index fields and the pages

// Where the windows sit: what the floor paints too.
inline const QSize kFloorImageSize(900, 1200);
inline const QSize kFloorHitlistSize(900, 500);
inline const QSize kFloorArchiveSize(900, 400);

// The page as libtiff decodes it: one bit a pixel, black set.
inline QImage decodePage(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) {
        return {};
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    QImage page(static_cast<int>(width), static_cast<int>(height), QImage::Format_Mono);
    const bool blackIsOne = photometric == PHOTOMETRIC_MINISWHITE;
    page.setColorTable({blackIsOne ? qRgb(255, 255, 255) : qRgb(0, 0, 0),
                        blackIsOne ? qRgb(0, 0, 0) : qRgb(255, 255, 255)});
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, page.scanLine(static_cast<int>(y)), y) < 0) {
            TIFFClose(tif);
            return {};
        }
    }
    TIFFClose(tif);
    return page;
}

// The floor's road over the archive `a`, once for each of the state's
// iterations.
inline void searchFloor(benchmark::State& state, const demo::DemoResult& a) {
    sqlite3* db = openRawArchive(a.folder + "/QBXDATA.mdb");
    const char* hits = "SELECT * FROM Search WHERE Pages >= 1 AND (substr(Note, 1, 1) <> 'X' OR "
                       "Note IS NULL) ORDER BY Field1, Connect LIMIT 50";
    const char* pages = "SELECT * FROM Images WHERE Connect = ? ORDER BY Number";
    sqlite3_stmt* hitRows = nullptr;
    sqlite3_stmt* pageRows = nullptr;
    sqlite3_prepare_v2(db, hits, -1, &hitRows, nullptr);
    sqlite3_prepare_v2(db, pages, -1, &pageRows, nullptr);
    int connectColumn = -1;
    for (int c = 0; c < sqlite3_column_count(hitRows); ++c) {
        if (std::string(sqlite3_column_name(hitRows, c)) == "Connect") {
            connectColumn = c;
        }
    }
    int fileColumn = -1;
    for (int c = 0; c < sqlite3_column_count(pageRows); ++c) {
        if (std::string(sqlite3_column_name(pageRows, c)) == "ImageFile") {
            fileColumn = c;
        }
    }
    QImage pageCanvas(kFloorImageSize, QImage::Format_RGB32);
    QImage gridCanvas(kFloorHitlistSize, QImage::Format_RGB32);
    QImage fieldCanvas(kFloorArchiveSize, QImage::Format_RGB32);
    const QFont font = QApplication::font();
    const int rowHeight = QFontMetrics(font).height() + 2;
    const int columnWidth = kFloorHitlistSize.width() / kFieldColumns;
    for (auto _ : state) {
        // The first 50 rows, every column.
        std::vector<std::vector<QString>> grid;
        sqlite3_int64 first = 0;
        std::vector<QString> fields;
        while (sqlite3_step(hitRows) == SQLITE_ROW) {
            std::vector<QString> row;
            const int columns = sqlite3_column_count(hitRows);
            for (int c = 0; c < columns; ++c) {
                row.push_back(QString::fromLatin1(
                    reinterpret_cast<const char*>(sqlite3_column_text(hitRows, c)),
                    sqlite3_column_bytes(hitRows, c)));
            }
            if (grid.empty()) {
                first = sqlite3_column_int64(hitRows, connectColumn);
                fields = row;
            }
            grid.push_back(std::move(row));
        }
        sqlite3_reset(hitRows);
        // The first record's pages; the first page's file.
        sqlite3_bind_int64(pageRows, 1, first);
        std::int32_t file = 0;
        while (sqlite3_step(pageRows) == SQLITE_ROW) {
            if (file == 0) {
                file = sqlite3_column_int(pageRows, fileColumn);
            }
        }
        sqlite3_reset(pageRows);
        const QImage page = decodePage(archive::Get_ImagePath(a.folder, file).toStdString());
        if (page.isNull() || grid.size() != kFirstRows) {
            state.SkipWithError("the floor read no page or too few rows");
            break;
        }
        {
            QPainter p(&pageCanvas);
            p.fillRect(pageCanvas.rect(), Qt::white);
            p.drawImage(
                QRect(QPoint(0, 0), page.size().scaled(kFloorImageSize, Qt::KeepAspectRatio)),
                page);
        }
        {
            QPainter p(&gridCanvas);
            p.setFont(font);
            p.fillRect(gridCanvas.rect(), Qt::white);
            for (std::size_t r = 0; r < grid.size(); ++r) {
                for (int c = 0; c < kFieldColumns; ++c) {
                    const QRect cell(c * columnWidth, static_cast<int>(r) * rowHeight, columnWidth,
                                     rowHeight);
                    p.drawRect(cell);
                    p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                               grid[r][static_cast<std::size_t>(c)]);
                }
            }
        }
        {
            QPainter p(&fieldCanvas);
            p.setFont(font);
            p.fillRect(fieldCanvas.rect(), Qt::white);
            for (int f = 0; f < 5; ++f) {
                p.drawText(QRect(10, 10 + f * rowHeight * 2, 400, rowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, fields[static_cast<std::size_t>(f)]);
            }
        }
        benchmark::DoNotOptimize(pageCanvas.constBits());
        benchmark::DoNotOptimize(gridCanvas.constBits());
        benchmark::DoNotOptimize(fieldCanvas.constBits());
    }
    sqlite3_finalize(hitRows);
    sqlite3_finalize(pageRows);
    sqlite3_close(db);
}

} // namespace tvx::bench
