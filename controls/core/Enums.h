#pragma once
// The enumerations of the control collection's type library. Properties of
// these types are plain 32-bit integers on the controls (several setters store
// values outside the enumeration); these names are for the code that sets them.

#include <QObject>

namespace kvcontrols {
Q_NAMESPACE

enum ALIGNTYPE { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };
Q_ENUM_NS(ALIGNTYPE)

enum APPEARTYPE { TwoD = 0, ThreeD = 1 };
Q_ENUM_NS(APPEARTYPE)

enum class BORDERSTYLETYPE { None = 0, Solid = 1 };
Q_ENUM_NS(BORDERSTYLETYPE)

enum PanelPaintStyle { OldQuillbox = 0, NoTexture = 1, NoInnerBevel = 2 };
Q_ENUM_NS(PanelPaintStyle)

enum PAINT_STYLE_TYPE {
    Left2Right = 0,
    Right2Left = 1,
    Top2Bottom = 2,
    Bottom2Top = 3,
    FillCircle = 4,
    ShrinkCircle = 5
};
Q_ENUM_NS(PAINT_STYLE_TYPE)

enum LABELBORDER { BorderUp = 0, BorderDown = 1 };
Q_ENUM_NS(LABELBORDER)

enum class ButtonStyle { Standard = 0, Grafic = 1 };
Q_ENUM_NS(ButtonStyle)

enum class Mechanism { Key = 0, Switch = 1 };
Q_ENUM_NS(Mechanism)

// Up is 1 and down 0: hosts compare the state with these numbers.
enum ButtonStateType { down = 0, up = 1 };
Q_ENUM_NS(ButtonStateType)

} // namespace kvcontrols
