#pragma once

#include "functionlist.h"
#include "helptree.h"
#include "materiamedica.h"
#include "modalitylists.h"
#include "queslinks.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The reference data of the case analysis, loaded once at start-up from the
// scrambled files of the data folder and only read afterwards. The files are
// unscrambled in memory, so no plain copy of them ever lands on disk.
class TAnalysisData
{
public:
    using Protocol = std::function<void(const QString &)>;

    // Larger files are refused as damaged: the real tables are a few
    // megabytes, and a file is read whole into memory.
    static constexpr qint64 MaxTableFileSize = 16 * 1024 * 1024;
    static constexpr qint64 MaxHelpFileSize = 64 * 1024 * 1024;

    TQuesLinks Links;
    TMateriaMedica Materia;
    TModalityLists Modalities;
    TFunctionList Functions;
    THelpTree HelpA;  // the analysis window's help
    THelpTree HelpC;  // the control window's help

    // State of the analysis window that the loaders and the grids share.
    int CurrentFunction = -1;  // the chosen function, -1 for none
    int SelectedRemedy = -1;   // the chosen remedy of analysis 2, -1 for none
    int AnalysisMode = 1;      // 1 editable, 2 read-only
    bool NotInstalled = false;

    // The section links (analyse_sinc): "not installed" when the file is
    // absent or cannot be read.
    void LoadQuesLinks(const QString &dataDir, const Protocol &protocol = {});
    // The materia medica, the lists, the functions and both help trees, in
    // that order, each announced through protocol.
    void LoadAnalysisData(const QString &dataDir, const Protocol &protocol = {});

    // Enters the "not installed" state for good and tells the windows.
    void ShowNotInstalled();
    // Called once when the state is entered (or at once when it already was).
    void OnNotInstalled(std::function<void()> handler);

    // MateriaItem and MateriaCount of the materia medica; parent -1 stands for
    // SelectedRemedy.
    TASymptom *MateriaItem(int level, int index, int parent) const;
    int MateriaCount(int level, int parent) const;

    // The labels of the "not installed" panel.
    static QString NotInstalledText();
    static QString NotInstalledHint();

    // How one file read ended.
    enum class ReadResult { Ok, Absent, Unreadable, TooLarge };
    // Reads and unscrambles dataDir/plainName's ".dat" file into plain.
    static ReadResult ReadScrambled(const QString &dataDir, const QString &plainName, qint64 maxSize,
                                    QByteArray &plain, QString *path = nullptr);

private:
    // Reads one file; a file too large shows the load error with caption.
    ReadResult readFile(const QString &dataDir, const QString &plainName, qint64 maxSize, const QString &caption,
                        QByteArray &plain);
    bool loadHelp(const QString &dataDir, const QString &plainName, THelpTree &tree);

    QList<std::function<void()>> m_notInstalledHandlers;
};

// The text of a load error: the file in quotes, a line break and the reason.
QString AnalysisLoadErrorText(const QString &path, const QString &reason);

// The program's analysis data.
TAnalysisData &AnalysisData();
