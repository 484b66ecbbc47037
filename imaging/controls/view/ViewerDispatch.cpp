// The viewer's dispatch numbers: the one table that maps them to members.
// Hosts that bind late reach every property, method and event through it.

#include "imaging/include/KVView.h"

#include "platform/errors/NumberedError.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>

#include <array>
#include <string_view>

namespace {

// Numbers are unique only within a kind: 1 is hBmp as a property and ResizeHorizontal as an event.
// Lookups therefore always need both.
enum class Kind { Property, Method, Event };
// These are bits, Both being Get | Put, so one mask tests either right. Methods and events carry
// 0.
enum Access : unsigned { Get = 1, Put = 2, Both = 3 };

// The name is matched at run time against the meta-object, so it must be spelled exactly like the
// member. A renamed member still compiles and fails only when a host uses its number.
struct Member {
    int32_t dispid;
    Kind kind;
    unsigned access;
    const char* name;
};

// Standard numbers of the stock members.
constexpr int32_t kDispidHwnd = -515;
constexpr int32_t kDispidRefresh = -550;
constexpr int32_t kDispidAboutBox = -552;
constexpr int32_t kDispidValue = 0;
constexpr int32_t kDispidMouseDown = -605;
constexpr int32_t kDispidMouseMove = -606;
constexpr int32_t kDispidMouseUp = -607;

// The table is searched from the top and the first match wins, so order does not matter as long as
// no pair of kind and number occurs twice.
constexpr std::array kMembers{
    Member{1, Kind::Property, Both, "hBmp"},
    Member{2, Kind::Property, Both, "Filename"},
    Member{3, Kind::Property, Both, "InternalErrorNr"},
    Member{4, Kind::Property, Get, "BitmapWidth"},
    Member{5, Kind::Property, Get, "BitmapHeight"},
    Member{6, Kind::Property, Get, "DPIHorizontal"},
    Member{7, Kind::Property, Get, "DPIVertical"},
    Member{8, Kind::Property, Both, "FitImage"},
    Member{9, Kind::Property, Both, "ImageLeft"},
    Member{10, Kind::Property, Both, "ImageTop"},
    Member{11, Kind::Property, Both, "ImageWidth"},
    Member{12, Kind::Property, Both, "ImageHeight"},
    Member{13, Kind::Property, Both, "Orientation"},
    Member{14, Kind::Property, Get, "CompressedSize"},
    Member{15, Kind::Property, Get, "UncompressedSize"},
    Member{16, Kind::Property, Both, "ImageFormat"},
    Member{17, Kind::Property, Get, "BitsPerPixel"},
    Member{18, Kind::Property, Both, "MouseMode"},
    Member{19, Kind::Property, Get, "ScaleWidth"},
    Member{20, Kind::Property, Get, "ScaleHeight"},
    Member{21, Kind::Property, Both, "Greyscale"},
    Member{22, Kind::Property, Put, "StartDoc"},
    Member{23, Kind::Property, Put, "PrintImage"},
    Member{24, Kind::Property, Put, "EndDoc"},
    Member{25, Kind::Property, Put, "PrintEmptyPage"},
    Member{26, Kind::Property, Both, "hDC"},
    Member{27, Kind::Property, Both, "AnnotationsChanged"},
    Member{28, Kind::Property, Both, "AutoPaint"},
    Member{29, Kind::Property, Put, "SaveFilename"},
    Member{30, Kind::Property, Put, "hBitmapImport"},
    Member{31, Kind::Property, Both, "hBitmapPaste"},
    Member{32, Kind::Property, Both, "BorderSize"},
    Member{33, Kind::Property, Both, "PrintMode"},
    Member{34, Kind::Property, Put, "PrintMessMatrix"},
    Member{35, Kind::Property, Both, "PrintWidth"},
    Member{36, Kind::Property, Both, "PrintHeight"},
    Member{37, Kind::Property, Both, "PrintPaperSize"},
    Member{38, Kind::Property, Both, "PrintOrientation"},
    Member{39, Kind::Property, Both, "PrintQuality"},
    Member{40, Kind::Property, Both, "DPIScaleFaktor"},
    Member{41, Kind::Property, Both, "DPIHorizontalOverride"},
    Member{42, Kind::Property, Both, "DPIVerticalOverride"},
    Member{43, Kind::Property, Both, "PrintBin"},
    Member{44, Kind::Property, Both, "PrintDevice"},
    Member{45, Kind::Property, Both, "PrintCopies"},
    Member{46, Kind::Property, Put, "FireChangeEvent"},
    Member{47, Kind::Property, Both, "HideAnnotations"},
    Member{48, Kind::Property, Get, "ListCount"},
    Member{49, Kind::Property, Put, "GetCapabilityValueList"},
    Member{50, Kind::Property, Get, "Revisions"},
    Member{51, Kind::Property, Put, "CommonDialogAction"},
    Member{52, Kind::Property, Get, "PrinterDuplex"},
    Member{53, Kind::Property, Put, "MousePointer"},
    Member{54, Kind::Property, Get, "Parent"},
    Member{55, Kind::Property, Put, "TestDump"},
    Member{56, Kind::Property, Get, "ValueList"},
    Member{kDispidHwnd, Kind::Property, Get, "hWnd"},
    Member{kDispidRefresh, Kind::Method, 0, "Refresh"},
    Member{kDispidAboutBox, Kind::Method, 0, "AboutBox"},
    Member{1, Kind::Event, 0, "ResizeHorizontal"},
    Member{2, Kind::Event, 0, "ResizeVertical"},
    Member{3, Kind::Event, 0, "EditAnnotation"},
    Member{4, Kind::Event, 0, "AnnotationsChanged"},
    Member{5, Kind::Event, 0, "EditDistance"},
    Member{6, Kind::Event, 0, "PrintNotify"},
    Member{7, Kind::Event, 0, "Changed"},
    Member{8, Kind::Event, 0, "ZoneChanged"},
    Member{9, Kind::Event, 0, "Drop"},
    Member{kDispidMouseDown, Kind::Event, 0, "MouseDown"},
    Member{kDispidMouseMove, Kind::Event, 0, "MouseMove"},
    Member{kDispidMouseUp, Kind::Event, 0, "MouseUp"},
};

// The numbers of the host's error object for these refusals.
constexpr int32_t kErrSetNotSupported = 383;
constexpr int32_t kErrGetNotSupported = 394;
// The code lies above the int32_t range as an unsigned number; the conversion keeps its bits,
// giving -2147352573.
constexpr int32_t kErrMemberNotFound = int32_t(0x80020003u);

// Returns a reference into the constant table, which stays valid for the whole run. It never
// returns without a match: an unknown number ends in the exception, so callers need no check.
// Number 0 is translated for properties alone; as a method or event it is not found.
const Member& findMember(Kind kind, int32_t dispid) {
    if (kind == Kind::Property && dispid == kDispidValue) {
        dispid = 2; // Filename is the default value
    }
    for (const Member& m : kMembers) {
        if (m.kind == kind && m.dispid == dispid) {
            return m;
        }
    }
    throw tvx::errors::NumberedError(kErrMemberNotFound, "Member not found");
}

// The name is appended without changing its case, which is why the viewer's setters are spelled
// like sethDC and sethBitmapImport.
QByteArray setterName(const char* name) {
    return QByteArray("set") + name;
}

} // namespace

// The right to read is checked first, so a write-only number such as 23 is refused with its own
// error and not reported as missing. The index matters to ValueList alone and is ignored for all
// other members.
QVariant KVView::propertyByDispid(int32_t dispid, const QVariant& index) {
    const Member& m = findMember(Kind::Property, dispid);
    if (!(m.access & Get)) {
        throw tvx::errors::NumberedError(kErrGetNotSupported, "Property is write-only");
    }
    // This member takes an argument, which a Qt property read cannot pass. An index left out
    // arrives as an invalid QVariant, and toInt makes it 0.
    if (std::string_view(m.name) == "ValueList") {
        return ValueList(static_cast<short>(index.toInt()));
    }
    if (std::string_view(m.name) == "Revisions") {
        return Revisions();
    }
    return property(m.name);
}

// Tries a writable Qt property first and then a one-argument setter found by name. The second
// route serves the commands, such as StartDoc, that have no value to read.
void KVView::setPropertyByDispid(int32_t dispid, const QVariant& value) {
    const Member& m = findMember(Kind::Property, dispid);
    if (!(m.access & Put)) {
        throw tvx::errors::NumberedError(kErrSetNotSupported, "Property is read-only");
    }
    const QMetaObject* meta = metaObject();
    const int p = meta->indexOfProperty(m.name);
    // write() converts the value to the property's type itself. Its success flag is not looked at,
    // so a value that cannot be converted raises no error here.
    if (p >= 0 && meta->property(p).isWritable()) {
        meta->property(p).write(this, value);
        return;
    }
    // Command properties: their setter is an invokable member.
    const QByteArray setter = setterName(m.name);
    // Starting at methodOffset limits the search to methods declared by the object's own class and
    // leaves out those inherited from QWidget and QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == setter && method.parameterCount() == 1) {
            QVariant arg = value;
            // metacall reads the argument as raw memory of the parameter's type, so the conversion
            // has to come first. An int 3 meant for setPrintImage must really be a short before
            // its address is passed.
            arg.convert(method.parameterMetaType(0));
            // The first entry is the place for a return value, null because the setters return
            // nothing. Arguments start at index 1.
            const void* args[] = {nullptr, arg.constData()};
            meta->metacall(this, QMetaObject::InvokeMetaMethod, i, const_cast<void**>(args));
            return;
        }
    }
    throw tvx::errors::NumberedError(kErrMemberNotFound, "Member not found");
}

// Suits methods without arguments, as Refresh and AboutBox are. The direct connection runs the
// method before this call returns.
void KVView::invokeByDispid(int32_t dispid) {
    const Member& m = findMember(Kind::Method, dispid);
    QMetaObject::invokeMethod(this, m.name, Qt::DirectConnection);
}

// Gives the signal's meta-method, which a late-binding host can use to connect without knowing the
// signal at compile time.
QMetaMethod KVView::eventByDispid(int32_t dispid) const {
    const Member& m = findMember(Kind::Event, dispid);
    const QMetaObject* meta = metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The signal test is needed as well as the name, because a name can serve twice:
        // AnnotationsChanged is property 27 and also event 4.
        if (method.methodType() == QMetaMethod::Signal && method.name() == m.name) {
            return method;
        }
    }
    // Reached when the table lists an event for which the class declares no signal; the host gets
    // the same error as for an unknown number.
    throw tvx::errors::NumberedError(kErrMemberNotFound, "Member not found");
}
