#include "services/text/TextLookup.h"

#include "services/state/ProgramState.h"

#include "platform/codepage/CodePage.h"
#include "platform/vbrt/RuntimeError.h"

#include <dlfcn.h>
#include <optional>
#include <unistd.h>

namespace tvx::services {
namespace {

using GetLangTextFunction = char* (*)(std::uint32_t);

struct TextRange {
    std::int32_t first;
    std::int32_t last; // inclusive
    std::int32_t firstRow;
};

// The ten ranges that number the table's 1,960 rows without gaps.
constexpr TextRange kRanges[] = {
    {1, 102, 0},         {150, 508, 102},     {10002, 10007, 461}, {10257, 10262, 467},
    {10512, 10524, 473}, {10640, 10651, 486}, {10770, 10771, 498}, {11024, 11054, 500},
    {11115, 11123, 531}, {12000, 32767, 540}, // the last range runs on past the table
};

std::optional<std::filesystem::path>& libraryPathOverride() {
    static std::optional<std::filesystem::path> path;
    return path;
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The library's GetLangText and the file it was bound from. The binding is
// made at the first lookup and kept while the library's path stays the same;
// naming another file drops it, so the next lookup binds that one.
struct Binding {
    std::filesystem::path path;
    GetLangTextFunction function = nullptr;
};

Binding& binding() {
    static Binding bound;
    return bound;
}

GetLangTextFunction boundFunction() {
    Binding& bound = binding();
    std::filesystem::path path = textLibraryPath();
    if (bound.function != nullptr && bound.path == path) {
        return bound.function;
    }
    bound = Binding{};
    // The library stays loaded for the rest of the run: texts it handed out
    // may still be in use when another file is named.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        throw vbrt::RuntimeError(
            vbrt::DllLoadError,
            vbrt::runtimeErrorText(
                vbrt::DllLoadError,
                path.string() + (why != nullptr ? std::string(" (") + why + ")" : std::string())));
    }
    void* symbol = ::dlsym(handle, "GetLangText");
    if (symbol == nullptr) {
        ::dlclose(handle);
        throw vbrt::RuntimeError(vbrt::DllEntryPointNotFound,
                                 "Can't find DLL entry point GetLangText in " + path.string());
    }
    bound.path = path;
    bound.function = reinterpret_cast<GetLangTextFunction>(symbol);
    return bound.function;
}

std::int16_t currentLanguage() {
    std::int16_t language = programState().CurrentLanguage;
    return language >= 1 && language <= 9 ? language : 2;
}

} // namespace

std::filesystem::path textLibraryPath() {
    if (libraryPathOverride()) {
        return *libraryPathOverride();
    }
    return executableFolder() / "libkvlang32.so";
}

void setTextLibraryPath(const std::filesystem::path& path) {
    libraryPathOverride() = path;
    binding() = Binding{};
}

std::int32_t Get_TextIndex(std::int16_t Number) {
    for (const TextRange& range : kRanges) {
        if (Number >= range.first && Number <= range.last) {
            std::int32_t row = range.firstRow + (Number - range.first);
            return row * 9 + currentLanguage() - 1;
        }
    }
    return 0;
}

BStrPtr GetLangText(std::uint32_t Index) {
    return BStrPtr(boundFunction()(Index));
}

QString Get_Text(std::int16_t Number, const QString& InsertValue) {
    if (programState().ShowTextNumbers) {
        return Number >= 0 ? QLatin1Char(' ') + QString::number(Number) : QString::number(Number);
    }
    BStrPtr bytes = GetLangText(static_cast<std::uint32_t>(Get_TextIndex(Number)));
    std::string raw = bstrBytes(bytes.get());
    int codePage = codepage::codePageOfLanguage(currentLanguage());
    QString text = QString::fromStdString(codepage::toUtf8(raw, codePage).value_or(std::string()));
    if (!InsertValue.isEmpty()) {
        qsizetype marker = text.indexOf(QLatin1String("/$"));
        if (marker >= 0) {
            text.replace(marker, 2, InsertValue);
        }
    }
    return text;
}

} // namespace tvx::services
