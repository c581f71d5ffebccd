/*
 * Loads the analysis reference data from scrambled files in the data folder and keeps it in one
 * process-wide TAnalysisData. Each loader reads through readFile, which wraps ReadScrambled and
 * reports only oversized files itself. The loaders treat an absent, unreadable or empty table as
 * "not installed" and call ShowNotInstalled, which runs the handlers registered through
 * OnNotInstalled once. Progress lines go to the optional protocol callback before each step.
 */
#include "analysisdata.h"

#include "common/model/globalvar.h"
#include "common/model/messages.h"
#include "common/model/scramblefile.h"

#include <QFileInfo>

namespace {

QString tooLargeText()
{
    return QStringLiteral("Файл слишком велик.");
}

} // namespace

QString AnalysisLoadErrorText(const QString &path, const QString &reason)
{
    return QStringLiteral("Ошибка загрузки данных из файла: \"") + path + QStringLiteral("\"\r") + reason;
}

TAnalysisData &AnalysisData()
{
    // Never destroyed: its help documents must not outlive the application
    // object they were made under, which static destruction would let them.
    static TAnalysisData *data = new TAnalysisData;
    return *data;
}

QString TAnalysisData::NotInstalledText()
{
    return QStringLiteral("Анализ не установлен. ");
}

QString TAnalysisData::NotInstalledHint()
{
    return QStringLiteral("По поводу приобретения обращайтесь к поставщику программы.");
}

TAnalysisData::ReadResult TAnalysisData::ReadScrambled(const QString &dataDir, const QString &plainName,
                                                       qint64 maxSize, QByteArray &plain, QString *path)
{
    // Cleared first, so every result other than Ok leaves plain empty.
    plain.clear();
    const QString scrambled = ScrambledPathOf(dataDir + PathSep + plainName);
    // The path is filled before any check, so a caller can name the file in its message even when
    // the file is absent.
    if (path)
        *path = scrambled;
    const QFileInfo info(scrambled);
    if (!info.exists() || info.isDir())
        return ReadResult::Absent;
    // The size on disk is checked before unscrambling, so an oversized file is never read into
    // memory.
    if (info.size() > maxSize)
        return ReadResult::TooLarge;
    if (!UnscrambleToMemory(scrambled, plain))
        return ReadResult::Unreadable;
    // A file that grew while it was read is refused as well.
    if (plain.size() > maxSize) {
        plain.clear();
        return ReadResult::TooLarge;
    }
    return ReadResult::Ok;
}

TAnalysisData::ReadResult TAnalysisData::readFile(const QString &dataDir, const QString &plainName, qint64 maxSize,
                                                  const QString &caption, QByteArray &plain)
{
    QString path;
    const ReadResult r = ReadScrambled(dataDir, plainName, maxSize, plain, &path);
    // Only an oversized file is reported here. An absent or unreadable one is left to the caller,
    // which treats it as not installed or, for help files, says nothing.
    if (r == ReadResult::TooLarge)
        ShowError(caption, AnalysisLoadErrorText(path, tooLargeText()));
    return r;
}

void TAnalysisData::LoadQuesLinks(const QString &dataDir, const Protocol &protocol)
{
    if (protocol)
        protocol(QStringLiteral("Загрузка данных... Анализ - ЦО"));
    // Cleared before reading, so a failed load leaves no links from an earlier load.
    Links.Clear();
    QByteArray plain;
    const ReadResult r = readFile(dataDir, QStringLiteral("analyse_sinc.ini"), MaxTableFileSize,
                                  QStringLiteral("Загрузка связей анализа"), plain);
    if (r != ReadResult::Ok) {
        ShowNotInstalled();
        return;
    }
    Links.LoadQuesLinks(plain);
}

void TAnalysisData::LoadAnalysisData(const QString &dataDir, const Protocol &protocol)
{
    const auto say = [&](const char16_t *text) {
        if (protocol)
            protocol(QString::fromUtf16(text));
    };
    QByteArray plain;
    // Starts true and is cleared only when the materia medica loads with at least one remedy. An
    // empty list table or function table sets it again, so any of the three tables missing shows
    // the panel once.
    bool missing = true;

    say(u"Загрузка данных... Анализ - №1");
    Materia.Clear();
    if (readFile(dataDir, QStringLiteral("analyse1.ini"), MaxTableFileSize, QStringLiteral("Загрузка анализа №1"),
                 plain)
        == ReadResult::Ok) {
        Materia.LoadMateriaMedica(plain);
        // A file that yields no remedy (damaged) counts as not installed.
        missing = Materia.TopCount() == 0;
    }

    say(u"Загрузка данных... Анализ -  №2");
    Modalities.Clear();
    if (readFile(dataDir, QStringLiteral("analyse2.ini"), MaxTableFileSize, QStringLiteral("Загрузка анализа №2"),
                 plain)
        == ReadResult::Ok)
        Modalities.LoadModalityLists(plain);
    // Checked outside the read, so an absent or unreadable file counts the same as one that parses
    // to nothing.
    if (Modalities.IsEmpty())
        missing = true;

    say(u"Загрузка данных... Анализ -  №3");
    Functions.Clear();
    if (readFile(dataDir, QStringLiteral("analyse3.ini"), MaxTableFileSize, QStringLiteral("Загрузка анализа №3"),
                 plain)
        == ReadResult::Ok)
        Functions.LoadFunctionList(plain);
    if (Functions.ListPim.isEmpty())
        missing = true;
    // Frees the last table's bytes before the help files are read into their own buffer.
    plain.clear();

    if (missing)
        ShowNotInstalled();

    say(u"Загрузка данных... Анализ - Помощь");
    // The help trees load even when the tables are missing, and their failures do not enter the
    // "not installed" state.
    loadHelp(dataDir, QStringLiteral("helpa.rtf"), HelpA);
    say(u"Загрузка данных... Контроль - Помощь");
    loadHelp(dataDir, QStringLiteral("helpc.rtf"), HelpC);
}

bool TAnalysisData::loadHelp(const QString &dataDir, const QString &plainName, THelpTree &tree)
{
    tree.Clear();
    const QString caption = QStringLiteral("Загрузка помощи анализа");
    QByteArray rtf;
    // An absent help file returns false with no message; only oversized files (inside readFile)
    // and parse errors are shown.
    if (readFile(dataDir, plainName, MaxHelpFileSize, caption, rtf) != ReadResult::Ok)
        return false;
    QString error;
    if (!tree.LoadHelpTree(rtf, &error)) {
        ShowError(caption, AnalysisLoadErrorText(ScrambledPathOf(dataDir + PathSep + plainName), error));
        return false;
    }
    return true;
}

void TAnalysisData::ShowNotInstalled()
{
    // Makes the call idempotent: the handlers run on the first call only.
    if (NotInstalled)
        return;
    NotInstalled = true;
    for (const auto &handler : std::as_const(m_notInstalledHandlers))
        handler();
}

void TAnalysisData::OnNotInstalled(std::function<void()> handler)
{
    // A handler added after the state was entered runs here at once, because ShowNotInstalled
    // returns early from then on.
    if (NotInstalled)
        handler();
    m_notInstalledHandlers << std::move(handler);
}

TASymptom *TAnalysisData::MateriaItem(int level, int index, int parent) const
{
    // -1 is replaced by SelectedRemedy; any other parent, other negatives included, is passed on
    // unchanged.
    return Materia.MateriaItem(level, index, parent == -1 ? SelectedRemedy : parent);
}

int TAnalysisData::MateriaCount(int level, int parent) const
{
    return Materia.MateriaCount(level, parent == -1 ? SelectedRemedy : parent);
}
