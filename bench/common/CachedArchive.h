#pragma once
// The large demo archive a benchmark reads, made once: with TVX_BENCH_ARCHIVES
// set, it is kept in that folder (outside the source tree) under a name that
// says its size and page, and a later run takes it from there; a million
// records take minutes to make. Without the variable it is made in `scratch`
// and goes with it. Only an archive that was finished is taken over: the
// marker file is written last.

#include "tools/demo-archive/DemoArchive.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace tvx::bench {

inline demo::DemoResult cachedLargeArchive(demo::LargeOptions options, const QString& scratch) {
    const QString cache = qEnvironmentVariable("TVX_BENCH_ARCHIVES");
    if (cache.isEmpty()) {
        options.root = scratch;
        std::fprintf(stderr, "building %d records ...\n", options.records);
        return demo::buildLargeArchive(options);
    }
    options.root = QDir(cache).absolutePath();
    options.name = QStringLiteral("L%1_%2x%3_%4%5%6")
                       .arg(options.records)
                       .arg(options.page.width)
                       .arg(options.page.height)
                       .arg(options.page.dpi)
                       .arg(options.level != 3 ? QStringLiteral("_old") : QString())
                       .arg(options.fulltext ? QStringLiteral("_ft") : QString());
    demo::DemoResult result;
    result.archivePath = options.root + u'/' + options.name;
    result.folder = result.archivePath + QStringLiteral(".QBX");
    result.records = options.records;
    result.pages = options.records;
    const QString finished = result.archivePath + QStringLiteral(".finished");
    if (QFile::exists(finished) && QDir(result.folder).exists()) {
        return result;
    }
    QDir(result.folder).removeRecursively(); // a run stopped half-way
    QDir().mkpath(options.root);
    std::fprintf(stderr, "building %d records into %s ...\n", options.records,
                 qUtf8Printable(options.root));
    result = demo::buildLargeArchive(options);
    QFile marker(finished);
    if (marker.open(QIODevice::WriteOnly)) {
        marker.write("finished\n");
    }
    return result;
}

} // namespace tvx::bench
