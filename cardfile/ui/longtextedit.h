#pragma once

#include <QPlainTextEdit>

// A plain text editor for a text that may hold a line of megabytes. Qt lays
// out a paragraph whole, and more than once while a window is shown and sized
// (seconds per megabyte), so a long line is shown as display paragraphs of
// bounded length. The breaks between them are marked in the block format and
// are no part of the text: Text() joins them back, Enter and a paste make
// real breaks, and undo keeps the marks. Lines of ordinary length are shown as
// by QPlainTextEdit itself.
class TLongTextEdit : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    // A line longer than this is shown in display paragraphs of at most this length.
    static constexpr qsizetype DisplayLine = 2000;

    // Replaces the text; nothing to undo afterwards.
    void SetText(const QString &text);
    // The text as typed: display paragraphs joined, line breaks '\n'.
    QString Text() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QString textBetween(int from, int to) const;

    // The text last set, while the document is as it was set: a visit opened
    // and saved untouched keeps its text exactly, without a join each time.
    QString m_text;
    const QTextDocument *m_textDocument = nullptr;
    int m_textRevision = -1;
};
