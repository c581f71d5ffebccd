// The materia-medica program's reading of a book, from the command line.
#include "datatool.h"

#include "repertory/model/materiabook.h"

namespace {

int articleCommand(const QStringList &args)
{
    if (args.size() != 2) {
        PrintErr(QStringLiteral("usage: datatool book-article BOOKFILE NAME\n"));
        return 2;
    }
    TMateriaBook book;
    QString error;
    if (!book.Open(args[0], &error)) {
        PrintErr(QStringLiteral("no such file: ") + args[0] + u'\n');
        return 1;
    }
    const int entry = book.FindName(args[1]);
    if (entry < 0) {
        PrintErr(QStringLiteral("no entry \"") + args[1] + QStringLiteral("\" in ") + args[0] + u'\n');
        return 1;
    }
    QString text;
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
    if (args.size() != 2) {
        PrintErr(QStringLiteral("usage: datatool book-search BOOKFILE QUERY\n"));
        return 2;
    }
    TMateriaBook book;
    QString error;
    if (!book.Open(args[0], &error)) {
        PrintErr(QStringLiteral("no such file: ") + args[0] + u'\n');
        return 1;
    }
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
