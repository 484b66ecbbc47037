#pragma once
// What the other windows call of the thumbnail window (frm_MiniPics, found
// as kThumbnailWindow): the pages of the current record as thumbnails, item
// i standing for page i + 1, each with its marks and its tag, and its
// position commands. The thumbnail list stays the window's own.

#include "commands/windows/FormInterface.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tvx::commands {

class ThumbnailWindow : public virtual FormInterface {
  public:
    // A page's marks: annotations, the front or the back side.
    static constexpr std::int16_t kMarkAnnotations = 1;
    static constexpr std::int16_t kMarkFront = 4;
    static constexpr std::int16_t kMarkBack = 8;

    // One page's thumbnail: its page file's number and its marks.
    struct Thumbnail {
        std::int32_t imageFile = 0;
        std::int16_t marks = 0;
    };

    // Shows these pages in place of the list's, their files read from
    // `folder` (ending in "/"; empty keeps the folder read before), and
    // draws them; unless `keepCurrent` the first page is the current one.
    virtual void showPages(const QString& folder, const std::vector<Thumbnail>& pages,
                           bool keepCurrent) = 0;
    // Empties the list and draws it.
    virtual void clearPages() = 0;
    // The pages in the list.
    virtual std::int16_t pageCount() const = 0;
    // Makes item `index` the current one.
    virtual void setCurrentPage(std::int16_t index) = 0;
    // The marks of item `index`.
    virtual std::int16_t pageMarks(std::int16_t index) const = 0;
    virtual void setPageMarks(std::int16_t index, std::int16_t marks) = 0;
    // The page file's number of item `index`.
    virtual std::int32_t pageImageFile(std::int16_t index) const = 0;
    // The tagged items: how many, whether item `index` is, tagging it, and
    // every tag taken off.
    virtual std::int16_t taggedCount() const = 0;
    virtual bool pageTagged(std::int16_t index) const = 0;
    virtual void tagPage(std::int16_t index) = 0;
    virtual void untagPages() = 0;

    // 28 restores the window's saved position; other numbers do nothing.
    virtual void Action(std::int16_t ActionNumber) = 0;
    // Restores the window's position for the open archive.
    virtual void Get_Config() = 0;
    // Stores the window's position for the open archive.
    virtual void Save_Config() = 0;
};

} // namespace tvx::commands
