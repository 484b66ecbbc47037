#pragma once
// KVFPic: the thumbnail list control. A list of up to 16,000 items, each an
// archive document number, shown as a grid of 120 x 167 cells with a
// vertical scroll bar, the current item framed in red, per-item marks drawn
// as small icons, selection marks the user toggles, and dragging one item
// onto another. The thumbnails come from the private thumbnail pages of the
// items' page files below Path, or (SourceType 3) from the archive's
// ZAVODUV.DAT files. In CellBitmap mode the control shows only a small
// 80 x 64 picture and reports clicks.
//
// Integer results use the imaging library's result codes (-3 outside the
// list, -4 no item memory). Properties and methods keep the names the
// program's windows use; DispatchName() maps the dispatch numbers.

#include "imaging/include/kvscan_widgets_api.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>

class QPainter;
class QScrollBar;

namespace tvx::kvscan::controls {

class KVSCAN_WIDGET KVFPic : public QWidget {
    Q_OBJECT
    Q_PROPERTY(short ListIndex READ listIndex WRITE setListIndex)
    Q_PROPERTY(short ListCount READ listCount)
    Q_PROPERTY(QString Path READ path WRITE setPath)
    Q_PROPERTY(int ComputedWidth READ computedWidth)
    Q_PROPERTY(int ComputedHeight READ computedHeight)
    Q_PROPERTY(short SourceType READ sourceType WRITE setSourceType)
    Q_PROPERTY(short SelectCount READ selectCount WRITE setSelectCount)
    Q_PROPERTY(bool SelectMode READ selectMode WRITE setSelectMode)
    Q_PROPERTY(bool DragEnabled READ dragEnabled WRITE setDragEnabled)
    Q_PROPERTY(QVariant CellBitmap READ cellBitmapRefused WRITE setCellBitmap)

  public:
    static constexpr int kMaxItems = 16000;
    static constexpr int kCellWidth = 120;
    static constexpr int kCellHeight = 167;

    explicit KVFPic(QWidget* parent = nullptr);
    ~KVFPic() override;

    short listIndex() const;
    void setListIndex(short index);
    short listCount() const;
    QString path() const;
    void setPath(const QString& path);
    // The folder as bytes of the archive's code page, ending with a separator.
    QByteArray pathBytes() const;
    void setPathBytes(const QByteArray& path);
    int computedWidth() const;
    int computedHeight() const;
    short sourceType() const;
    void setSourceType(short type);
    short selectCount() const;
    void setSelectCount(short count);
    bool selectMode() const;
    void setSelectMode(bool on);
    bool dragEnabled() const;
    void setDragEnabled(bool on);
    // A string (code page 1252 bytes) or byte array of up to 640 bytes:
    // 64 rows of 10 bytes, bit 1 black. Empty leaves CellBitmap mode.
    void setCellBitmap(const QVariant& picture);
    QVariant cellBitmapRefused() const { return {}; }

    Q_INVOKABLE void AddItem(int item);
    Q_INVOKABLE void RemoveItem(short index);
    Q_INVOKABLE void Clear();
    Q_INVOKABLE void AddItemWithIndex(int item, short index);
    Q_INVOKABLE int List(int index) const;
    Q_INVOKABLE void SetList(int index, int value);
    Q_INVOKABLE short AnnoList(int index) const;
    Q_INVOKABLE void SetAnnoList(int index, short value);
    Q_INVOKABLE short SelectList(int index) const;
    Q_INVOKABLE void SetSelectList(int index, short value);
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void AboutBox();

    // The member a dispatch number names ("ListIndex", "Refresh" ...); empty
    // for an unknown number.
    static QString DispatchName(int dispid);

    // State seen by tests and the container's layout.
    int topRow() const;
    int columns() const;
    int cursorKind() const;
    bool scrollBarShown() const;
    QScrollBar* scrollBar() const;
    // Thumbnail files opened by every control of the process so far.
    static quint64 sourceReads();

  signals:
    void Click();
    void Drop(short& startIndex, short& endIndex);
    void MouseDown(short button, short shift, int x, int y);
    void MouseUp(short button, short shift, int x, int y);
    void MouseMove(short button, short shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

  private:
    QSize clientSize() const;
    int gridColumns() const;
    int gridRows() const;
    int totalRows() const;
    void placeBar();
    void updateScrollRange();
    void scrollIntoView();
    void rebuildCache();
    void rebuildCacheAndUpdate();
    void layoutFor(QSize client);
    void clearSelection();
    int paintGrid(QPainter& painter);
    void drawCurrentFrame(QPainter& painter, QPoint origin);
    void drawMarks(QPainter& painter, QPoint origin, int item, bool revision);
    int hitTest(QPoint p, QPoint* inCell) const;
    void applyCursor(int kind);
    void chooseCursor();
    void leftRelease(QPoint p);

    struct State;
    std::unique_ptr<State> d;
};

} // namespace tvx::kvscan::controls
