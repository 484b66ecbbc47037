/*
 * Turns keys, typed characters and clipboard text into edits of a fixed-length text whose literals
 * stay in place. keyDown deals with Delete, caret keys and Ctrl shortcuts, keyPress with typed
 * characters; the shared key state makes keyPress ignore characters from Ctrl down until keyUp
 * sees it released. Each edit copies the shown text, changes the copy, writes it back and then
 * places the caret. Removing text takes two steps in this order: insertChar with a blank empties
 * the positions, then deleteRange closes the gap up to the next literal or change of class.
 */
#include "controls/maskedtext/MaskEditor.h"

#include "controls/core/HostInput.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kvcontrols {

void MaskEditor::moveCaret(CaretMove move) {
    const int p = surface_.caret();
    switch (move) {
    case CaretMove::First:
        if (model_.isInputPosition(1)) {
            surface_.setCaret(0);
            return;
        }
        surface_.setCaret(0);
        moveCaret(CaretMove::Next);
        return;
    case CaretMove::End:
        surface_.setCaret(n());
        return;
    case CaretMove::Previous:
        for (int q = p - 1; q >= 0; --q) {
            if (model_.isInputPosition(q + 1)) {
                surface_.setCaret(q);
                return;
            }
        }
        return; // no input position to the left: the caret stays
    case CaretMove::Next:
        if (p >= n())
            return;
        // Stops at n when no input position follows, so the caret can stand behind the last
        // character. With mask "%%.%%" a caret at 1 passes the dot and lands on 3.
        for (int q = p + 1;; ++q) {
            if (q >= n() || model_.isInputPosition(q + 1)) {
                surface_.setCaret(q);
                return;
            }
        }
    }
}

// Narrows a selection that begins on a literal so that it begins on the next input position, with
// the same last character. In "12.34", start 2 and length 3 give e = 4; the caret moves to 3 and
// (3, 2) is selected. If newStart equals e, only the caret is left.
void MaskEditor::adjustSelection() {
    const int length = surface_.selectionLength();
    if (length < 1)
        return;
    const int start = surface_.caret();
    if (!model_.isLiteralPosition(start + 1))
        return; // a selection that starts on an input position stays as it is
    const int e = start + length - 1;
    surface_.setCaret(start);
    moveCaret(CaretMove::Next);
    if (model_.isLiteralPosition(surface_.caret() + 1))
        moveCaret(CaretMove::Previous);
    const int newStart = surface_.caret();
    if (newStart < e)
        surface_.select(newStart, e - newStart + 1);
}

// The last character of the group drops out: inserting 9 at position 1 of "12.34" under "%%.%%"
// gives "91.34".
void MaskEditor::insertShift(QString& text, QChar ch, int p) const {
    const QChar cls = model_.classAt(p);
    int last = p;
    while (last + 1 <= n() && last + 1 <= text.size() && model_.classAt(last + 1) == cls)
        ++last;
    if (p < 1 || p > text.size())
        return;
    for (int i = last; i > p; --i)
        text[i - 1] = text[i - 2];
    text[p - 1] = ch;
}

void MaskEditor::deleteRange(int start, int length) {
    if (length == 0)
        length = 1;
    QString t = surface_.shownText();
    const int count = std::min<int>(n(), int(t.size()));
    auto cls = [&](int i) { return model_.classAt(i + 1); };
    int lo = start;
    int src = start + length;
    int dst = src - 1;
    // Each following character of the same class moves to the frontmost free index of the gap. In
    // five digits "12345" with start 1 and length 2, the 4 goes to index 1 and the 5 to index 2,
    // leaving "145" and two blanks. A literal stops the loop, so deleting index 0 of "12.34" gives
    // "2 .34".
    while (src < count) {
        if (cls(src) == kLiteralClass)
            break;
        while (dst > lo && cls(dst - 1) == cls(src))
            --dst;
        if (dst < 0 || cls(dst) != cls(src))
            break;
        t[dst] = t[src];
        t[src] = kBlank;
        lo = dst + 1;
        dst = src;
        ++src;
    }
    surface_.setShownText(t);
    surface_.setCaret(start);
}

void MaskEditor::insertChar(QChar ch, bool overwrite) {
    QString t = surface_.shownText();
    adjustSelection();
    const int length = surface_.selectionLength();
    const int p = surface_.caret();
    // The last selected index is taken now because setCaret removes the selection; -1 means none
    // and keeps the blanking loop below from running.
    const int e = length >= 1 ? p + length - 1 : -1;
    if (p < n() && p < t.size()) {
        if (overwrite) {
            if (model_.isInputPosition(p + 1))
                t[p] = ch; // a literal keeps its character
        } else {
            insertShift(t, ch, p + 1);
        }
        surface_.setShownText(t);
        surface_.setCaret(p);
        moveCaret(CaretMove::Next);
    }
    if (e >= 1) {
        while (surface_.caret() <= e) {
            const int q = surface_.caret();
            if (q >= t.size())
                break;
            if (overwrite)
                t[q] = kBlank;
            else
                insertShift(t, kBlank, q + 1);
            surface_.setCaret(q);
            moveCaret(CaretMove::Next);
            if (surface_.caret() == q)
                break; // at the end of the field
        }
        surface_.setShownText(t);
        surface_.setCaret(p);
        moveCaret(CaretMove::Next);
    }
}

void MaskEditor::backspaceBlank() {
    const int p = surface_.caret();
    if (p <= 0)
        return;
    moveCaret(CaretMove::Previous);
    const int q = surface_.caret();
    if (q == p)
        return;
    QString t = surface_.shownText();
    if (q < t.size())
        t[q] = kBlank;
    surface_.setShownText(t);
    surface_.setCaret(q);
}

bool MaskEditor::isBlank() const {
    const QString t = surface_.shownText();
    for (int i = 1; i <= n(); ++i) {
        if (model_.isLiteralPosition(i))
            continue;
        if (i - 1 < t.size() && t.at(i - 1) != kBlank)
            return false;
    }
    return true;
}

bool MaskEditor::keyDown(MaskKeyState& state, int keyCode, int shift) {
    if (shift & kCtrlMask)
        state.ctrlDown = !(shift & kAltMask); // Ctrl+Alt types characters (AltGr)
    if (state.ctrlDown) {
        switch (keyCode) {
        case 'C':
            copy();
            break;
        case 'X':
            cut();
            break;
        case 'V':
            paste();
            break;
        default:
            break;
        }
        return false;
    }
    if (keyCode == kVkDelete) {
        const int s = surface_.caret();
        const int l = surface_.selectionLength();
        insertChar(kBlank, true);
        deleteRange(s, l);
        return false;
    }
    if (keyCode == kVkUp || keyCode == kVkDown)
        return false;
    if (shift & (kShiftMask | kAltMask))
        return true;
    switch (keyCode) {
    case kVkHome:
        moveCaret(CaretMove::First);
        break;
    case kVkLeft:
        moveCaret(CaretMove::Previous);
        break;
    case kVkRight:
        moveCaret(CaretMove::Next);
        break;
    case kVkEnd:
        moveCaret(CaretMove::End);
        break;
    default:
        break;
    }
    return false;
}

void MaskEditor::keyPress(const MaskKeyState& state, int charCode) {
    if (state.ctrlDown || charCode == kVkReturn)
        return;
    // Asked before adjustSelection, which may shrink the selection to a bare caret. With ".3"
    // selected in "12.34" the caret ends at 3 with length 0, and Backspace must still remove the
    // 3, not the 2.
    const bool hadSelection = surface_.selectionLength() > 0;
    if (hadSelection)
        adjustSelection();
    const int s = surface_.caret();
    const int l = surface_.selectionLength();
    if (charCode == kVkEscape) {
        surface_.setCaret(s);
        return;
    }
    if (charCode == kVkBack) {
        if (hadSelection && (l >= 1 || s >= 2)) {
            insertChar(kBlank, true);
            moveCaret(CaretMove::Previous);
            deleteRange(s, l);
            return;
        }
        bool inputLeft = false;
        // Without an input position to the left, backspaceBlank would do nothing and deleteRange
        // would then eat the character after the caret: in "(12)" with the caret at 1, the 1 would
        // vanish.
        for (int p = 1; p <= s; ++p)
            inputLeft = inputLeft || model_.isInputPosition(p);
        if (inputLeft) {
            backspaceBlank();
            deleteRange(surface_.caret(), 1);
        }
        return;
    }
    if (s >= n() || charCode <= 0 || charCode > 0xFFFF)
        return;
    QChar ch{char16_t(charCode)};
    if (isCharAllowed(model_, ch, s + 1))
        insertChar(ch, false);
}

void MaskEditor::keyUp(MaskKeyState& state, int shift) {
    if (!(shift & kCtrlMask))
        state.ctrlDown = false;
}

void MaskEditor::copy() {
    // A password field never hands its clear text to the clipboard.
    if (surface_.concealsText() || surface_.selectionLength() < 1)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(surface_.shownText().mid(surface_.caret(), surface_.selectionLength()));
}

void MaskEditor::cut() {
    if (surface_.concealsText())
        return;
    const int s = surface_.caret();
    const int l = surface_.selectionLength();
    if (l < 1)
        return;
    // The copy comes first, since it reads the selection and text that the next steps change.
    copy();
    if (surface_.caret() < n())
        insertChar(kBlank, true);
    moveCaret(CaretMove::Previous);
    deleteRange(s, l);
}

void MaskEditor::paste() {
    const int s = surface_.caret();
    const int selection = surface_.selectionLength();
    QString t = surface_.shownText();
    QString c = QGuiApplication::clipboard()->text();
    int a = 0;
    // Text exactly as long as the field replaces it from position 1, wherever the caret is; other
    // lengths start at the caret.
    if (c.size() != n()) {
        a = s;
        if (c.size() > n())
            c.truncate(n());
        else if (c.size() < selection)
            c = c.leftJustified(selection, kBlank);
    }
    for (int i = 1; i <= n() - a; ++i) {
        if (i > c.size())
            break; // nothing is accepted beyond the pasted text
        QChar ch = c.at(i - 1);
        // A refused character uses up its position: "1.2" pasted into an empty "%%%" gives "1 2".
        // Pasted separators are refused at literals, which keep the template's own.
        if (isCharAllowed(model_, ch, a + i))
            insertShift(t, ch, a + i);
    }
    surface_.setShownText(t);
    surface_.setCaret(a);
}

} // namespace kvcontrols
