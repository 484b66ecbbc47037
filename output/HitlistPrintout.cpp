/*
 * Prints the hit list as lines of text and reports the result in a HitlistPrintOutcome.
 * printHitlist() first settles orientation and font size by measuring the header line, because
 * both must be fixed before LineWriter starts the document. It then moves the cursor from record
 * to record, and the row text is read from wherever the cursor stands. LineWriter tracks the
 * position on the page, while printHitlist() decides when a new page and header are due. On
 * leaving, the document is ended first and the orientation put back after it.
 */
#include "output/HitlistPrintout.h"

#include "output/PrintErrors.h"
#include "services/messages/ErrorText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <set>

namespace tvx::output {

namespace {

// An empty function stands for the default printer; hitlistPrinter() and setHitlistPrinterSource()
// share this one object.
std::function<std::unique_ptr<QPrinter>()>& printerSource() {
    static std::function<std::unique_ptr<QPrinter>()> source;
    return source;
}

// A fixed-pitch font: the Chinese one for languages 4 to 6.
QFont printoutFont(std::int16_t language, int pointSize) {
    QFont font;
    if (language >= 4 && language <= 6) {
        font.setFamilies({QStringLiteral("細明體"), QStringLiteral("MingLiU"),
                          QStringLiteral("Noto Sans Mono CJK TC")});
    } else {
        font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("DejaVu Sans Mono")});
    }
    // The hint guides the choice when none of the named families is installed. Columns line up
    // only in a fixed-pitch font, since they are padded by character count.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(pointSize);
    return font;
}

// Puts the printer's orientation back on every way out.
class OrientationKept {
  public:
    explicit OrientationKept(QPrinter& printer)
        : printer_(printer), orientation_(printer.pageLayout().orientation()) {}
    ~OrientationKept() {
        // In printHitlist() the LineWriter is destroyed before this object, so its painter has
        // ended by the time the orientation is set.
        if (!printer_.paintingActive()) {
            printer_.setPageOrientation(orientation_);
        }
    }
    OrientationKept(const OrientationKept&) = delete;
    OrientationKept& operator=(const OrientationKept&) = delete;

  private:
    QPrinter& printer_;
    QPageLayout::Orientation orientation_;
};

// Lines of text down the pages of the printer.
class LineWriter {
  public:
    LineWriter(QPrinter& printer, const QFont& font) : printer_(printer), font_(font) {}
    ~LineWriter() { end(); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    bool begin() {
        if (!painter_.begin(&printer_)) {
            return false;
        }
        painter_.setFont(font_);
        painter_.setPen(Qt::black);
        // Measured for the printer, not the screen, so that line heights are in the same units as
        // printer_.height().
        const QFontMetricsF metrics(font_, &printer_);
        ascent_ = metrics.ascent();
        lineHeight_ = metrics.boundingRect(QStringLiteral("X")).height();
        lineHeight_ = std::max(lineHeight_, metrics.height());
        pages_ = 1;
        return true;
    }
    void line(const QString& text = QString()) {
        if (!text.isEmpty()) {
            // drawText() takes the baseline, while y_ is the top of the line.
            painter_.drawText(QPointF(0, y_ + ascent_), text);
        }
        y_ += lineHeight_;
    }
    // True when one more line would not fit on the page.
    bool pageFull() const { return printer_.height() < y_ + lineHeight_; }
    void newPage() {
        printer_.newPage();
        y_ = 0;
        ++pages_;
    }
    // May be called more than once: printHitlist() calls it after the last record, and the
    // destructor calls it again.
    void end() {
        if (painter_.isActive()) {
            painter_.end();
        }
    }
    int pages() const { return pages_; }

  private:
    QPrinter& printer_;
    QFont font_;
    QPainter painter_;
    qreal ascent_ = 0;
    qreal lineHeight_ = 0;
    qreal y_ = 0;
    int pages_ = 0;
};

qreal textWidth(const QFont& font, QPrinter& printer, const QString& text) {
    return QFontMetricsF(font, &printer).horizontalAdvance(text);
}

} // namespace

std::unique_ptr<QPrinter> hitlistPrinter() {
    if (printerSource()) {
        return printerSource()();
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void setHitlistPrinterSource(std::function<std::unique_ptr<QPrinter>()> source) {
    printerSource() = std::move(source);
}

HitlistPrintOutcome printHitlist(QPrinter& printer, HitlistPrintRequest& request) {
    HitlistPrintOutcome outcome;
    OrientationKept kept(printer);
    dao::Recordset& rows = request.rows;
    const HitlistPrintLayout& layout = request.layout;
    QFont font = printoutFont(request.language, kHitlistFontSize);
    const QString indent(6, u' ');
    bool landscape = false;

    // The fields the rows have: a column whose field a row lacks prints blank.
    std::set<std::string, std::less<>> fields;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        fields.insert(rows.Fields(i).Name());
    }
    // Reads the record the cursor is on at the time of the call, so the same function serves every
    // row. The row-number column has an empty field name and gets Null without a lookup.
    const RowValue value = [&rows, &fields](const std::string& name) {
        return !name.empty() && fields.count(name) != 0 ? rows.Value(name) : dao::Variant();
    };

    try {
        // A DAO record count is complete only after MoveLast. MoveFirst then puts the cursor on
        // the first record for the loop below; an empty set is left alone, as DAO moves fail
        // without a record.
        if (rows.RecordCount() > 0) {
            rows.MoveLast();
            rows.MoveFirst();
        }
        // Measured before the first page: a header wider than the paper
        // turns the whole printout and shrinks the font until it fits.
        const QString firstHeader = hitlistHeaderLine(layout, 1) + indent;
        if (printer.width() < textWidth(font, printer, firstHeader)) {
            printer.setPageOrientation(QPageLayout::Landscape);
            landscape = true;
            int size = kHitlistFontSize;
            font = printoutFont(request.language, size);
            // width() now gives the landscape width. If the header first fits at 9 points, the
            // loop tries 12, 11, 10 and stops at 9; at kLeastFontSize it stops even if the header
            // is still too wide.
            while (size > kLeastFontSize &&
                   printer.width() < textWidth(font, printer, firstHeader)) {
                font = printoutFont(request.language, --size);
            }
        }
        outcome.landscape = landscape;
        outcome.fontSize = font.pointSize();

        LineWriter out(printer, font);
        if (!out.begin()) {
            tellPrintResult(outcome.notices, kPrintRefused, printer.printerName());
            return outcome;
        }
        const bool all = request.selected.empty();
        bool headerDue = true;
        int page = 0;
        // k counts the printed records in both modes, so the row number is the place in this
        // printout: a selected record that comes third prints as 3, wherever it stands in the hit
        // list.
        for (std::size_t k = 0;; ++k) {
            if (all) {
                if (rows.RecordCount() == 0 || rows.Eof()) {
                    break;
                }
            } else {
                if (k >= request.selected.size()) {
                    break;
                }
                rows.SetBookmark(request.selected[k]);
            }
            if (headerDue) {
                if (page > 0) {
                    out.newPage(); // only when a record follows: no empty last page
                }
                ++page;
                if (landscape) {
                    for (int i = 0; i < 5; ++i) {
                        out.line();
                    }
                    out.line(hitlistHeaderLine(layout, page));
                } else {
                    out.line(indent + hitlistHeaderLine(layout, page));
                }
                out.line();
                headerDue = false;
            }
            const QString row = hitlistRowLine(layout, static_cast<int>(k) + 1, value);
            out.line(landscape ? row : indent + row);
            ++outcome.records;
            // Checked after the row, so a page holds at least one record. With a height of 1000
            // and lines of 100, a tenth line still fits at y 900; after it, 1000 is less than 1100
            // and the page is full.
            if (out.pageFull()) {
                headerDue = true;
            }
            if (all) {
                rows.MoveNext();
            }
        }
        // After an exception the LineWriter's destructor ends the document instead, before the
        // catch block runs.
        out.end();
        outcome.pages = out.pages();
    } catch (const std::exception& e) {
        // The pages printed so far stay printed; the user learns what
        // stopped the rest.
        outcome.notices.push_back(services::Notice::warning(services::errorText(e)));
    }
    return outcome;
}

} // namespace tvx::output
