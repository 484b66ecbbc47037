#pragma once
// Our own coder for the two-dimensional coding of ITU-T T.6 (CCITT Group 4,
// TIFF Compression 4). It works one row at a time: a row becomes a list of
// its colour changes, is coded against the list of the row above, and is
// decoded back into a change list that is painted into a row of pixels.
//
// Rows: 1 = black, 0 = white, leftmost pixel in the most significant bit,
// (width + 7) / 8 bytes; bits beyond the width are ignored when coding.
// Widths run from 1 to kMaxWidth.
//
// The writer and reader are plain structs so that a caller which interleaves
// codings (the streamed page writer codes one slot between calls of another)
// can save their position and restore it later.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tvx::g4 {

inline constexpr int kMaxWidth = 32767;

// ---------------------------------------------------------------------------
// Change lists
//
// A ChangeList is an array of signed 16-bit pixel positions.
//  encoder form (RowToChangeList): [0, b, w, b, w, ..., width, width, width]
//      entries 1, 3, 5 ... start a black run, 2, 4, 6 ... start a white run.
//  decoder form (DecodeG4Row):     [-1, -1, b, w, b, w, ..., width, width]
//      entries 2, 4, 6 ... start a black run, 3, 5, 7 ... start a white run.
// A row of full width with alternating pixels changes at every position, so
// a list needs width + 4 entries plus room for the closing ones; lists of
// changeListEntriesFor(width) entries (or kChangeListEntries for any width)
// never overflow.
using ChangeList = std::span<std::int16_t>;
using ConstChangeList = std::span<const std::int16_t>;

inline constexpr std::size_t changeListEntriesFor(int width) {
    return static_cast<std::size_t>(width < 1 ? 1 : width) + 8;
}
inline constexpr std::size_t kChangeListEntries = changeListEntriesFor(kMaxWidth);
inline constexpr std::size_t kChangeListBytes = kChangeListEntries * sizeof(std::int16_t);

// The all-white row that the first row of every page is coded against.
void presetEncoderReference(ChangeList list, int width); // [0, w, w, w]
void presetDecoderReference(ChangeList list, int width); // [-1, -1, w, w, w, w]
void presetDecoderCurrent(ChangeList list);              // [-1, -1]

// ---------------------------------------------------------------------------
// Writing

// The bit writer. Bits are ORed into out[offset], which holds 0 in its bits
// from bitPos down when the writer enters it; after bit 0 the writer moves to
// the next byte, sets it to 0 and starts again at bit 7. The bytes before
// `offset` are complete.
struct CodeWriter {
    std::uint8_t* out = nullptr;
    std::size_t capacity = 0;
    std::size_t offset = 0;
    std::uint8_t bitPos = 7;
    // Set when a row did not fit into the space left; nothing was written.
    bool overflow = false;

    // Starts on the first byte of `buffer` (which is set to 0) at bit 7.
    void start(std::uint8_t* buffer, std::size_t bufferCapacity);
};

// What a caller keeps between calls to resume a coding in the same buffer.
struct CodeWriterPosition {
    std::uint32_t offset = 0;
    std::uint8_t bitPos = 7;
};
CodeWriterPosition savePosition(const CodeWriter& writer);
void restorePosition(CodeWriter& writer, const CodeWriterPosition& position);

// The most bytes that EncodeG4Row adds for one row of `width` pixels (plus
// the byte it leaves being filled). A writer needs this much room from its
// offset before every row.
std::size_t maxCodedRowBytes(int width);

// Writes one code-table entry (length in the low byte, the last 8 bits of
// the code in the high byte; a longer code starts with zero bits).
void PutCodeBits(CodeWriter& writer, std::uint16_t entry);

// Builds the encoder-form change list of a row. The row is only read.
// False (and nothing written) when the width is out of range or the list
// has fewer than width + 4 entries.
bool RowToChangeList(ChangeList list, const std::uint8_t* row, int width);

// Codes one row (encoder-form `current`) against the row above (encoder-form
// `reference`) and answers the number of whole bytes the writer advanced.
// No end-of-line code is written between rows. When fewer than
// maxCodedRowBytes(width) bytes are left, nothing is written, `overflow` is
// set and 0 is answered.
std::size_t EncodeG4Row(CodeWriter& writer, ConstChangeList current, ConstChangeList reference,
                        int width);

// The end of a page: two end-of-line codes, then 0 bits to the next byte
// boundary. Afterwards writer.offset is the length of the coded data.
void PutEndOfFacsimileBlock(CodeWriter& writer);

// ---------------------------------------------------------------------------
// Reading

// The bit reader. It never runs out: past `size` it reads 0xFF bytes, which
// decode as vertical-zero codes (the row above repeated), so data that is
// shorter than its rows yields copies of the last row instead of a read past
// the buffer.
struct CodeReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint64_t bitOffset = 0;
    // Set by DecodeG4Row once a row held code that valid data never holds
    // (no valid code, an end-of-line code inside a row, a change outside
    // the row, a horizontal run of no pixels inside the row): a reader of
    // pages can tell a damaged page from a page.
    bool damaged = false;

    void start(const std::uint8_t* code, std::size_t codeSize) {
        data = code;
        size = codeSize;
        bitOffset = 0;
        damaged = false;
    }
    // Bytes consumed in full, and the bit offset 0-7 within the next one.
    std::size_t byteOffset() const { return static_cast<std::size_t>(bitOffset >> 3); }
    unsigned bitInByte() const { return static_cast<unsigned>(bitOffset & 7); }
};

// Decodes one row into the decoder-form list `current`, using the
// decoder-form list of the row above. Damaged data gives a damaged row but
// never a position outside 0..width, a write past either list, or a loop;
// it sets reader.damaged.
// Answers 1, or 0 (nothing done) when the width is out of range or a list
// has fewer than 6 entries.
int DecodeG4Row(CodeReader& reader, ChangeList current, ConstChangeList reference, int width);

// DecodeG4Row for a reference that this decoder made itself (or the
// all-white preset), whose shape spares the checks; the row decoders of
// whole strips use it. `denseReference` tells a reference with many
// changes (a dithered picture), which is searched another way. Answers
// the number of changes of the row, or -1 as DecodeG4Row answers 0.
int decodeRowAfterOwn(CodeReader& reader, ChangeList current, ConstChangeList reference, int width,
                      bool denseReference);

// Clears rowBytes bytes and paints the black runs of a decoder-form list:
// every pixel from entry 2k + 2 up to (not including) entry 2k + 3. Nothing
// is written beyond rowBytes.
void PaintChangeList(ConstChangeList list, std::uint8_t* row, std::size_t rowBytes);

// The changing elements of a decoded row as two bit rows, one bit a pixel
// (the leftmost in the most significant bit of a word): where a black run
// starts and where a white one does. The width closes both. Against a row
// dense with changes, b1 is found from these in a few steps whatever the
// number of changes a0 passed.
struct ReferenceMasks {
    std::vector<std::uint64_t> toBlack;
    std::vector<std::uint64_t> toWhite;
    // From a painted row of `width` pixels (0 bits beyond the width).
    void build(const std::uint8_t* row, std::size_t rowBytes, int width);
};

// decodeRowAfterOwn against the masks of the row above (built from the row
// that the reference list describes).
int decodeRowAgainstMasks(CodeReader& reader, ChangeList current, const ReferenceMasks& masks,
                          int width);

// Where the search for b1 goes on after each vertical and pass code, for
// every change of a reference list this decoder made. After a vertical code
// a1 lies within three pixels of b1, so the next b1 (the other colour, right
// of a1) is one of the few changes around b1: which one depends only on the
// gaps between them and the code, and is worked out here for the whole row
// at once, so that decoding a code costs one lookup instead of a search.
class ReferenceSteps {
  public:
    // Entries a list needs beyond its changes to be prepared (the closing
    // widths included).
    static constexpr std::size_t kPadding = 48;

    // Prepares the decoder-form `reference` with `changes` changes, made by
    // this decoder (or the all-white preset): extends its closing widths
    // over kPadding entries and works out the steps. False (the list may
    // be extended, nothing else) when the list is too short, or its
    // changes do not rise, as after damaged code: such a reference is
    // decoded against otherwise.
    bool prepare(ChangeList reference, int changes, int width);

    // The list's changes: b1 is changes()[i]; after a code of kind k (a
    // vertical code in mode-table order, or pass) at change i, b1 is
    // changes()[i + stepRows()[k][i]].
    const std::int16_t* changes() const { return changes_; }
    const std::int8_t* const* stepRows() const { return rows_; }

  private:
    std::vector<std::int8_t> table_;
    const std::int8_t* rows_[8] = {};
    const std::int16_t* changes_ = nullptr;
    std::size_t stride_ = 0;
};

// decodeRowAfterOwn against a reference prepared by `steps` (whose list must
// stay as it was prepared). Answers as decodeRowAfterOwn.
int decodeRowWithSteps(CodeReader& reader, ChangeList current, const ReferenceSteps& steps,
                       int width);

// PaintChangeList for a list that this decoder made: its positions never
// fall and lie within the row, and the width closes it.
void paintOwnChangeList(ConstChangeList list, std::uint8_t* row, std::size_t rowBytes);

// paintOwnChangeList for the `count` changes of a list that rise up to the
// width (as ReferenceSteps::prepare finds). `flips` is room it keeps
// between calls (all 0 when first given).
void paintRisingChanges(const std::int16_t* changes, int count, int width, std::uint8_t* row,
                        std::size_t rowBytes, std::vector<std::uint8_t>& flips);

// One run length (make-up codes and a terminating code); -1 for no valid
// code, -2 for an end-of-line code.
std::int32_t DecodeWhiteRun(CodeReader& reader);
std::int32_t DecodeBlackRun(CodeReader& reader);

// The run decode tables are built when the library is compiled; this is
// kept for the start-up sequence of the library and does nothing.
void BuildRunTables();

// ---------------------------------------------------------------------------
// Page level

// Codes the rows of one page, one after another, into a growing buffer.
class PageEncoder {
  public:
    explicit PageEncoder(int width);

    int width() const { return width_; }
    // Codes one row ((width + 7) / 8 bytes).
    void encodeRow(const std::uint8_t* row);
    // Writes the end-of-facsimile block; the page is then complete.
    void finish();

    // Complete bytes not yet taken (after finish(): all of them).
    std::span<const std::uint8_t> pending() const;
    // Drops the pending bytes; the byte being filled stays.
    void takePending();
    // Bytes coded so far, taken or not.
    std::uint64_t totalBytes() const { return taken_ + writer_.offset; }

  private:
    int width_;
    std::vector<std::int16_t> current_;
    std::vector<std::int16_t> reference_;
    std::vector<std::uint8_t> buffer_;
    CodeWriter writer_;
    std::uint64_t taken_ = 0;
};

// Codes a bitonal image of top-down rows into Group 4 code that ends with
// the end-of-facsimile block. `stride` is the distance from one row to the
// next (negative for bottom-up memory, twice the row for every other row).
std::vector<std::uint8_t> encodePage(const std::uint8_t* topRow, std::ptrdiff_t stride, int width,
                                     int height);

// Decodes the rows of one strip; each strip starts against an all-white row.
class StripDecoder {
  public:
    explicit StripDecoder(int width);

    int width() const { return width_; }
    // Starts a strip: the reference becomes an all-white row, bit offset 0.
    void start(std::span<const std::uint8_t> code);
    // Decodes the next row and paints it into `row` (rowBytes bytes, at
    // least (width + 7) / 8).
    void decodeRow(std::uint8_t* row, std::size_t rowBytes);

    // The reader, for callers that feed the code through a sliding window.
    CodeReader& reader() { return reader_; }

  private:
    int width_;
    std::vector<std::int16_t> current_;
    std::vector<std::int16_t> reference_;
    int referenceChanges_ = 0;
    ReferenceMasks masks_;
    bool masksValid_ = false; // the masks describe the reference row
    ReferenceSteps steps_;
    bool stepsReady_ = false; // steps_ describe the reference
    std::vector<std::uint8_t> paintFlips_;
    CodeReader reader_;
};

// Decodes `rows` rows of one strip into memory starting at `topRow`, rows
// `stride` bytes apart. The code is read with 0xFF behind its end, so a
// short strip repeats its last decoded row. False when the width is out of
// range.
bool decodeStrip(std::span<const std::uint8_t> code, int width, int rows, std::uint8_t* topRow,
                 std::ptrdiff_t stride);

} // namespace tvx::g4
