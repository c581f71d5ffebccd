// The materia-medica program's reading of a book, from the command line.
#include "datatool.h"

#include "repertory/model/materiabook.h"

namespace {

// Checks the two arguments and opens the book; otherwise says why and gives
// the exit code (2 for a wrong call, 1 for a book that cannot be read).
bool openBook(const QStringList &args, const QString &usage, TMateriaBook &book, int *exitCode)
{
    if (args.size() != 2) {
        PrintErr(QStringLiteral("usage: datatool ") + usage + u'\n');
        *exitCode = 2;
        return false;
    }
    QString error;
    if (!book.Open(args[0], &error)) {
        PrintErr(QStringLiteral("no such file: ") + args[0] + u'\n');
        *exitCode = 1;
        return false;
    }
    return true;
}

int articleCommand(const QStringList &args)
{
    TMateriaBook book;
    int code = 0;
    if (!openBook(args, QStringLiteral("book-article BOOKFILE NAME"), book, &code))
        return code;
    const int entry = book.FindName(args[1]);
    if (entry < 0) {
        PrintErr(QStringLiteral("no entry \"") + args[1] + QStringLiteral("\" in ") + args[0] + u'\n');
        return 1;
    }
    QString text;
    QString error;
    if (!book.ArticleText(entry, &text, &error)) {
        PrintErr(book.EntryName(entry) + QStringLiteral(": ") + error + u'\n');
        return 1;
    }
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    // The article's last empty paragraph is no line of its text.
    while (text.endsWith(u'\n'))
        text.chop(1);
    PrintOut(text + u'\n');
    return 0;
}

int searchCommand(const QStringList &args)
{
    TMateriaBook book;
    int code = 0;
    if (!openBook(args, QStringLiteral("book-search BOOKFILE QUERY"), book, &code))
        return code;
    for (int entry : book.Search(args[1]))
        PrintOut(book.EntryName(entry) + u'\n');
    return 0;
}

} // namespace

// Articles are read into documents: fonts need a GUI application.
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("book-article"), QStringLiteral("book-article BOOKFILE NAME"),
                                  articleCommand, true})
DATATOOL_REGISTER(DatatoolCommand{QStringLiteral("book-search"), QStringLiteral("book-search BOOKFILE QUERY"),
                                  searchCommand, true})
