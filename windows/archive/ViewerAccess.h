#pragma once
// The controls of the image and thumbnail windows as the archive window
// drives them: the page viewer (KVView1) and the thumbnail list (KVFPic1),
// reached through their windows' contracts and addressed by their members'
// names, as the windows that host them publish them.

#include <QString>

#include <cstdint>

class QObject;
class QWidget;

namespace tvx::windows {

// The page viewer of an image window; null when the window hosts none.
QObject* findViewer(QWidget& imageWindow);
// The thumbnail list of the thumbnail window; null when it hosts none.
QObject* findThumbnailList(QWidget& thumbnailWindow);

// The viewer's members the page display uses. A missing viewer reads as
// showing nothing and ignores what is set.
class ViewerAccess {
  public:
    explicit ViewerAccess(QObject* viewer) : viewer_(viewer) {}
    bool valid() const { return viewer_ != nullptr; }

    std::int16_t hBmp() const;
    void setHBmp(std::int16_t slot);
    void setFilename(const QString& path);
    void setFitImage(std::int16_t mode);
    bool autoPaint() const;
    void setAutoPaint(bool on);
    void setGreyscale(std::int16_t mode);
    void setOrientation(std::int16_t degrees);
    std::int16_t revisions() const;
    bool annotationsChanged() const;

  private:
    QObject* viewer_;
};

// The thumbnail list's members the thumbnail commands use.
class ThumbnailAccess {
  public:
    explicit ThumbnailAccess(QObject* list) : list_(list) {}
    bool valid() const { return list_ != nullptr; }

    void clear();
    void setPath(const QString& path);
    void addItem(std::int32_t value);
    std::int16_t annoList(std::int16_t index) const;
    void setAnnoList(std::int16_t index, std::int16_t flags);
    std::int16_t listCount() const;
    std::int16_t listIndex() const;
    void setListIndex(std::int16_t index);
    void refresh();

  private:
    QObject* list_;
};

} // namespace tvx::windows
