// make-demo-archive: builds the demo archive (or a large one for the
// benchmarks) in a folder.
//
//   make-demo-archive <folder> [--name NAME] [--records N] [--password TEXT]
//   make-demo-archive <folder> --large [--records N] [--old-layout] [--fulltext]
//   make-demo-archive <folder> --offer-in <program INI>
//       (only writes the folder as the archive root the open dialog starts
//       in, when the program INI names none)

#include "services/components/IniAccess.h"
#include "tools/demo-archive/DemoArchive.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

// Parses the command line and takes one of three ways: note the folder in a program INI, build a
// large archive, or build the demo archive. The INI way is tested first and returns before a
// builder runs, so the archive options have no effect beside it. Both builders return the same
// result type, whose totals go to stdout, while progress and errors go to stderr. The exit code is
// 0 when done, 1 after an exception and 2 when the number of folders is not one.
int main(int argc, char** argv) {
    // Has to happen before the QGuiApplication is constructed, since that loads the platform
    // plugin. The offscreen plugin lets pages be drawn without a display; a platform chosen by the
    // user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a demo archive folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("Folder that receives the archive."));
    QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Archive folder name."),
                            QStringLiteral("NAME"));
    QCommandLineOption records(QStringLiteral("records"), QStringLiteral("Number of records."),
                               QStringLiteral("N"));
    QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Archive password."),
                                QStringLiteral("TEXT"));
    QCommandLineOption large(QStringLiteral("large"),
                             QStringLiteral("Database rows only, pages shared."));
    QCommandLineOption old(QStringLiteral("old-layout"),
                           QStringLiteral("Oldest table layout (to be upgraded)."));
    QCommandLineOption fulltext(
        QStringLiteral("fulltext"),
        QStringLiteral("With --large: the word tables of the pages' text."));
    QCommandLineOption offer(
        QStringLiteral("offer-in"),
        QStringLiteral("Program INI whose open dialog should start in the folder."),
        QStringLiteral("INI"));
    parser.addOptions({name, records, password, large, old, fulltext, offer});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        // showHelp() ends the process, so first() below has an element to return.
        parser.showHelp(2);
    }
    // Made absolute because the path may be stored in the INI and read later by a program with
    // another working directory.
    const QString root = QDir(parser.positionalArguments().first()).absolutePath();
    QDir().mkpath(root);
    auto progress = [](int done, int total) {
        // Lets about ten reports through, plus the final one: with 300 records, each 30th. The
        // lower bound of 1 prevents a modulo by zero for totals under ten.
        if (done != total && done % std::max(1, total / 10) != 0) {
            return;
        }
        std::fprintf(stderr, "\r%d of %d records", done, total);
        if (done == total) {
            std::fprintf(stderr, "\n");
        }
    };
    try {
        if (parser.isSet(offer)) {
            const QString ini = parser.value(offer);
            tvx::services::IniAccess& access = tvx::services::iniAccess();
            // An entry that has text already is left as it is, and then the language is not
            // touched either. The language is filled in only along with the folder, and only when
            // it is empty itself.
            if (access
                    .ReadText(QStringLiteral("Settings"), QStringLiteral("ArchivDrive"), QString(),
                              ini)
                    .isEmpty()) {
                if (access
                        .ReadText(QStringLiteral("Diverses"), QStringLiteral("Language"), QString(),
                                  ini)
                        .isEmpty()) {
                    access.WriteValue(QStringLiteral("Diverses"), QStringLiteral("Language"),
                                      QStringLiteral("2"), ini);
                }
                access.WriteValue(QStringLiteral("Settings"), QStringLiteral("ArchivDrive"), root,
                                  ini);
            }
            return 0;
        }
        tvx::demo::DemoResult result;
        if (parser.isSet(large)) {
            tvx::demo::LargeOptions o;
            o.root = root;
            // Options are copied only when given, because value() returns an empty string for a
            // missing one and would overwrite the default name.
            if (parser.isSet(name)) {
                o.name = parser.value(name);
            }
            if (parser.isSet(records)) {
                o.records = parser.value(records).toInt();
            }
            o.level = parser.isSet(old) ? 0 : 3;
            o.fulltext = parser.isSet(fulltext);
            o.progress = progress;
            result = tvx::demo::buildLargeArchive(o);
        } else {
            tvx::demo::DemoOptions o;
            o.root = root;
            if (parser.isSet(name)) {
                o.name = parser.value(name);
            }
            if (parser.isSet(records)) {
                o.records = parser.value(records).toInt();
            }
            // Needs no isSet() test: a missing option gives an empty string, which already stands
            // for a record without password.
            o.password = parser.value(password);
            o.progress = progress;
            result = tvx::demo::buildDemoArchive(o);
        }
        // The cast matches %lld, as std::int64_t is plain long on some platforms.
        std::printf("%s: %d records, %d pages, %lld bytes of pages\n", qPrintable(result.folder),
                    result.records, result.pages, static_cast<long long>(result.usedBytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-demo-archive: %s\n", e.what());
        return 1;
    }
    return 0;
}
