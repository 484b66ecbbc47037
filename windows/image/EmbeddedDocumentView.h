#pragma once
// Where the image window shows a document stored in an embedded-document
// page: the document is extracted to a private temporary file, named in the
// client area with its type's icon, and opened in the desktop's own
// application on a double click. Size mode 2 shows it at its own size, 3
// scales it into the area.

#include <QString>
#include <QWidget>

class QLabel;

namespace tvx::windows {

class EmbeddedDocumentView : public QWidget {
    Q_OBJECT
  public:
    explicit EmbeddedDocumentView(QWidget* parent = nullptr);

    // Takes the document from `path`; false (and nothing shown) when the
    // file cannot be read or is empty.
    bool CreateEmbed(const QString& path);
    // Lets go of the document (the file stays).
    void Delete();
    // The file of the document shown; empty when none.
    QString SourceDoc() const { return path_; }
    int SizeMode() const { return sizeMode_; }
    void setSizeMode(int mode) { sizeMode_ = mode; }
    // Opens the document in the desktop's application for its type; false
    // when none is shown or the desktop refused.
    bool DoVerb();

  signals:
    void DblClick();

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QLabel* icon_;
    QLabel* name_;
    QString path_;
    int sizeMode_ = 3;
};

} // namespace tvx::windows
