#pragma once
// The inner text box as the mask layer sees it: the shown text, the caret
// (selection start, 0 .. n) and selection length, and the inner maximum
// length n (the template length in masked mode, 0 in plain mode).

#include <QString>

namespace kvcontrols {

class MaskSurface {
  public:
    virtual ~MaskSurface() = default;
    virtual QString shownText() const = 0;
    virtual void setShownText(const QString& text) = 0;
    virtual int caret() const = 0;
    virtual int selectionLength() const = 0;
    virtual void setCaret(int position) = 0; // removes the selection
    virtual void select(int start, int length) = 0;
    virtual int innerMaxLength() const = 0;
    virtual void setInnerMaxLength(int n) = 0;
    // True while the field hides its text behind a password character.
    virtual bool concealsText() const = 0;
};

} // namespace kvcontrols
