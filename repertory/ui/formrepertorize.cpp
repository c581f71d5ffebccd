/*
 * Runs the repertorization dialog: two TFrameRepertorize pages over the pages of m_set, a toolbar
 * whose menus start an outside materia-medica program for a module, case-file open and save, and a
 * side panel of symptoms marked in the analysis. The window is reachable from anywhere through
 * FormRepertorize(), which the constructor sets and the destructor clears. Callers install
 * callbacks (prescribe, compare, coupling, print, CheckedHint) that the frames and the toolbar
 * call later. SetMode switches between mode 0, which has case files, and mode 1, where leaving
 * means accepting or a confirmed reject. LoadAll fills m_set from the data folder and then lets
 * each frame finish its setup.
 */
#include "formrepertorize.h"

#include "formsymptomgo.h"
#include "formsymptominfo.h"
#include "framerepertorize.h"
#include "hintwrap.h"

#include "repertory/model/casefile.h"

#include "common/model/datamodules.h"
#include "common/model/globalvar.h"
#include "common/model/inifile.h"
#include "common/model/messages.h"
#include "common/ui/markupdelegate.h"
#include "common/ui/minimizeprogram.h"
#include "common/ui/pickdialogs.h"
#include "common/ui/filedialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// The current repertorization window, or null. FormRepertorize() hands it to code that holds no
// pointer to it.
TFormRepertorize *g_form = nullptr;

// One toolbar command that starts the outside program. The module number indexes DataModules and
// ModulePresent(), name becomes the action's object name, and caption is both its text and its
// hint.
struct ModuleCommand
{
    int module;
    const char *name;
    const char16_t *caption;
};

// The module numbers here are not consecutive, so each command stores its number instead of taking
// it from its position.
const ModuleCommand bookCommands[] = {
    {0, "ACT_METODIKA_SETWIK", u"Материа медика Сетвика"},
    {1, "ACT_METODIKA_ORVEL", u"Материа медика Орвела"},
    {2, "ACT_METODIKA_ASHLO", u"Материа медика Ашло"},
    {3, "ACT_METODIKA_QUENBY", u"Материа медика Квенби"},
    {4, "ACT_METODIKA_BRANT", u"Материа медика Бранта"},
    {13, "ACT_METODIKA_HOLVAN", u"Материа медика Холвана"},
    {15, "ACT_METODIKA_DUMMERS", u"Материа медика Даммера: клиника-препарат"},
};

// Modules 10 and 14 are in neither list, so no toolbar action opens them.
const ModuleCommand tableCommands[] = {
    {5, "ACT_TABLE_ORVEL", u"Таблица Велмара-Кестрина"},
    {6, "ACT_TABLE_QUENBY", u"Таблица Квенби Лорна"},
    {7, "ACT_TABLE_DUMMER", u"Таблица Даммера"},
    {8, "ACT_TABLE_MODAL1", u"Таблица модальностей ВРЕМЯ"},
    {9, "ACT_TABLE_MODAL2", u"Таблица модальностей УХУДШЕНИЕ И УЛУЧШЕНИЕ"},
    {11, "ACT_TABLE_PR1ORVEL", u"Приложение №1 Орвела"},
    {12, "ACT_TABLE_CONCORDANCES", u"Concordances"},
};

// Gives the action an object name, so it can be found by name, and uses one hint for both the
// tooltip and the status bar.
QAction *newAction(QObject *parent, const char *name, const QString &text, const QString &hint)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

QString defaultOpen(QWidget *parent, const QString &caption, const QString &start)
{
    TFileRequest request;
    request.caption = caption;
    request.start = start;
    request.filter = QStringLiteral("Файл случая (*.dbs)");
    return AskFileName(parent, request);
}

// Like defaultOpen, but asks for a save dialog with "dbs" as the default suffix.
QString defaultSave(QWidget *parent, const QString &caption, const QString &start)
{
    TFileRequest request;
    request.caption = caption;
    request.start = start;
    request.filter = QStringLiteral("Файл случая (*.dbs)");
    request.defaultSuffix = QStringLiteral("dbs");
    request.save = true;
    return AskFileName(parent, request);
}

} // namespace

TFormRepertorize *FormRepertorize()
{
    return g_form;
}

// A function-local static, so all callers share one replaceable dialog. Assigning another function
// changes what ACT_OPENFILEExecute asks with; an empty result counts as cancelled.
std::function<QString(QWidget *, const QString &, const QString &)> &TFormRepertorize::OpenFileDialog()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> f = defaultOpen;
    return f;
}

std::function<QString(QWidget *, const QString &, const QString &)> &TFormRepertorize::SaveFileDialog()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> f = defaultSave;
    return f;
}

TFormRepertorize::TFormRepertorize(QWidget *parent) : QDialog(parent)
{
    // A later window replaces an earlier one here. The destructor clears the pointer only if it
    // still points to this window.
    g_form = this;
    setObjectName(QStringLiteral("FormRepertorize"));
    setWindowTitle(QStringLiteral("Реперторизация"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setMinimumSize(700, 450);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    static const char *const tabNames[] = {"TabSheetOrvel", "TabSheetTamsk"};
    static const char16_t *const tabCaptions[] = {u"Ruzuzavidev Орвела", u"Ruzuzavidev Тамска"};
    for (int i = 0; i < TRepertorySet::PageCount; ++i) {
        // Each frame gets a pointer to its page inside m_set, which lives as long as this dialog.
        m_frames[i] = new TFrameRepertorize(&m_set.Page(i), PageControl);
        m_frames[i]->setProperty("tabSheet", QString::fromLatin1(tabNames[i]));
        PageControl->addTab(m_frames[i], QString::fromUtf16(tabCaptions[i]));
    }
    // Every frame's results menu gets the books submenu from AddBooksMenu.
    for (TFrameRepertorize *f : m_frames)
        f->ExtendResultsMenu = [this](QMenu *menu) { AddBooksMenu(menu); };
    // The two frames are made mirrors of each other.
    m_frames[0]->SetMirror(m_frames[1]);
    m_frames[1]->SetMirror(m_frames[0]);
    // Equal page layout: the page shown takes the panel sizes of the other.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // The other page is 1 - index, so 0 pairs with 1 and 1 with 0. An index of -1 (no tab)
        // gives no frame and does nothing.
        if (TFrameRepertorize *f = FrameAt(index))
            f->TakeLayoutFrom(FrameAt(1 - index));
    });

    m_panelChecked = new QWidget(this);
    m_panelChecked->setObjectName(QStringLiteral("PanelChecked"));
    auto *title = new QLabel(QStringLiteral(" Отмеченные в анализе"), m_panelChecked);
    m_listChecked = new QListWidget(m_panelChecked);
    m_listChecked->setObjectName(QStringLiteral("ListChecked"));
    m_listChecked->setItemDelegate(new TMarkupDelegate(m_listChecked));
    // Tooltip events reach the list's viewport, not the list, so the filter is placed there;
    // eventFilter answers them.
    m_listChecked->viewport()->installEventFilter(this);
    auto *checkedLayout = new QVBoxLayout(m_panelChecked);
    checkedLayout->setContentsMargins(0, 0, 0, 0);
    checkedLayout->addWidget(title);
    checkedLayout->addWidget(m_listChecked, 1);
    // Hidden until ShowCheckedPanel(true).
    m_panelChecked->hide();

    // Must come before SetPrintCommand and SetMode, which use the actions that buildToolbar
    // creates.
    buildToolbar();
    SetPrintCommand([this] { ACT_PRINTExecute(); });
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_panelChecked);
    body->addWidget(PageControl, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(ToolBarCommand);
    layout->addLayout(body, 1);
    resize(1100, 760);
    SetMode(0);
}

TFormRepertorize::~TFormRepertorize()
{
    if (g_form == this)
        g_form = nullptr;
}

void TFormRepertorize::buildToolbar()
{
    ToolBarCommand = new QToolBar(this);
    ToolBarCommand->setObjectName(QStringLiteral("ToolBarCommand"));
    ToolBarCommand->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Generic lambda, so it accepts both command arrays. Each menu gets one action per command,
    // and ModuleActions keeps them all.
    auto moduleMenu = [this](const char *toolName, const QString &caption, const QString &hint,
                             const auto &commands) {
        auto *menu = new QMenu(this);
        for (const ModuleCommand &c : commands) {
            QAction *a = newAction(this, c.name, QString::fromUtf16(c.caption), QString::fromUtf16(c.caption));
            a->setData(c.module);
            // Modules 13 and 15 stay enabled whatever their flags say.
            a->setEnabled(c.module == 13 || c.module == 15 || ModulePresent()[static_cast<size_t>(c.module)]);
            connect(a, &QAction::triggered, this, [this, c] { OpenModule(c.module); });
            menu->addAction(a);
            ModuleActions << a;
        }
        // The toolbar passes no remedy.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (TFrameRepertorize *f = CurrentFrame())
                f->Page()->CurrentRemedy.clear();
        });
        auto *button = new QToolButton(ToolBarCommand);
        button->setObjectName(QString::fromLatin1(toolName));
        button->setText(caption);
        button->setToolTip(hint);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        ToolBarCommand->addWidget(button);
    };
    moduleMenu("TOOL_METODIKA", QStringLiteral("ММ"), QStringLiteral("Материа медика"), bookCommands);
    moduleMenu("TOOL_TABLE", QStringLiteral("Таблицы"), QStringLiteral("Таблицы"), tableCommands);

    ACT_COUPLING = newAction(this, "ACT_COUPLING", QStringLiteral("Сопряжение"), QStringLiteral("Сопряжение препарата"));
    // Stays disabled until SetCouplingCommand supplies a function.
    ACT_COUPLING->setEnabled(false);
    connect(ACT_COUPLING, &QAction::triggered, this, [this] {
        if (m_coupling && CurrentFrame())
            m_coupling(CurrentFrame());
    });
    ToolBarCommand->addAction(ACT_COUPLING);
    ToolBarCommand->addSeparator();
    ACT_FIND_BYPAGE = newAction(this, "ACT_FIND_BYPAGE", QStringLiteral("Найти"), QStringLiteral("Найти симптом по странице/названию"));
    ACT_FIND_BYPAGE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(ACT_FIND_BYPAGE, &QAction::triggered, this, &TFormRepertorize::ACT_FIND_BYPAGEExecute);
    ToolBarCommand->addAction(ACT_FIND_BYPAGE);
    ACT_PRINT = newAction(this, "ACT_PRINT", QStringLiteral("Печать"), QStringLiteral("Печать"));
    // Enabled by SetPrintCommand, which the constructor calls right after the toolbar is built.
    ACT_PRINT->setEnabled(false);
    connect(ACT_PRINT, &QAction::triggered, this, [this] {
        if (m_print)
            m_print();
    });
    ToolBarCommand->addAction(ACT_PRINT);
    ToolBarCommand->addSeparator();
    ACT_FONT = newAction(this, "ACT_FONT", QStringLiteral("Шрифт"), QStringLiteral("Установить шрифт"));
    connect(ACT_FONT, &QAction::triggered, this, &TFormRepertorize::ACT_FONTExecute);
    ToolBarCommand->addAction(ACT_FONT);
    ToolBarCommand->addSeparator();
    // ACT_SAVE and ACT_SAVEFILE have the same text. SetMode shows only one of them for a given
    // mode.
    ACT_SAVE = newAction(this, "ACT_SAVE", QStringLiteral("Сохранить"), QStringLiteral("Сохранить изменения для пациента"));
    ACT_SAVE->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(ACT_SAVE, &QAction::triggered, this, &TFormRepertorize::ACT_SAVEExecute);
    ACT_OPENFILE = newAction(this, "ACT_OPENFILE", QStringLiteral("Открыть"), QStringLiteral("Открыть файл случая"));
    connect(ACT_OPENFILE, &QAction::triggered, this, &TFormRepertorize::ACT_OPENFILEExecute);
    ACT_SAVEFILE = newAction(this, "ACT_SAVEFILE", QStringLiteral("Сохранить"), QStringLiteral("Сохранить случай в файл"));
    connect(ACT_SAVEFILE, &QAction::triggered, this, &TFormRepertorize::ACT_SAVEFILEExecute);
    ACT_CLOSE = newAction(this, "ACT_CLOSE", QStringLiteral("Выход"), QStringLiteral("Выход без сохранения"));
    connect(ACT_CLOSE, &QAction::triggered, this, &TFormRepertorize::ACT_CLOSEExecute);
    for (QAction *a : {ACT_SAVE, ACT_OPENFILE, ACT_SAVEFILE, ACT_CLOSE})
        ToolBarCommand->addAction(a);
    // Added to the dialog itself as well as to the toolbar.
    for (QAction *a : {ACT_FIND_BYPAGE, ACT_SAVE})
        addAction(a);
}

void TFormRepertorize::LoadAll(const std::function<void(const QString &)> &protocol)
{
    m_set.LoadAll(GlobalVar().dataDir(), protocol);
    // Only the second page's find dialog loses its page tab.
    m_frames[1]->SymptomGo()->HidePageTab();
    for (TFrameRepertorize *f : m_frames)
        f->AfterLoad();
}

TFrameRepertorize *TFormRepertorize::FrameAt(int index) const
{
    // Out-of-range indexes, including -1, give null, and callers test for it.
    return index >= 0 && index < TRepertorySet::PageCount ? m_frames[index] : nullptr;
}

TFrameRepertorize *TFormRepertorize::CurrentFrame() const
{
    return FrameAt(PageControl->currentIndex());
}

void TFormRepertorize::SetMode(int mode)
{
    m_set.SetMode(mode);
    for (TFrameRepertorize *f : m_frames)
        f->SetMode(mode);
    // Mode 1 has only "Save and leave"; mode 0 has opening and saving case files. Both the visible
    // and the enabled flags are set, so a hidden action cannot fire.
    ACT_SAVE->setVisible(mode == 1);
    ACT_SAVE->setEnabled(mode == 1);
    ACT_OPENFILE->setVisible(mode == 0);
    ACT_OPENFILE->setEnabled(mode == 0);
    ACT_SAVEFILE->setVisible(mode == 0);
    ACT_SAVEFILE->setEnabled(mode == 0);
}

void TFormRepertorize::SetCaseSymptoms(const QStringList &ids)
{
    m_set.SetCaseSymptoms(ids);
    for (TFrameRepertorize *f : m_frames) {
        // Each frame refreshes its check marks before it repertorizes again with the new symptoms.
        f->RefreshChecks();
        f->Repertorize();
    }
}

void TFormRepertorize::SetCaseScoring(const QStringList &items)
{
    // The settings that m_set refused are listed one per line, joined with '\r'.
    const QStringList refused = m_set.SetCaseScoring(items);
    for (TFrameRepertorize *f : m_frames)
        f->Repertorize();
    if (!refused.isEmpty())
        ShowWarning(QStringLiteral("Часть настроек реперторизации пропущена:\r") + refused.join(u'\r'));
}

void TFormRepertorize::ListCaseSymptoms(QListWidget *box, const QStringList &ids) const
{
    if (!box)
        return;
    // The markup delegate is installed only once. Later calls reuse the one already there.
    if (!qobject_cast<TMarkupDelegate *>(box->itemDelegate()))
        box->setItemDelegate(new TMarkupDelegate(box));
    box->clear();
    box->addItems(m_set.CaseSymptomLines(ids));
}

QString TFormRepertorize::SymptomFullName(const QString &prefixedId, bool withArrows, bool bareName) const
{
    QString inner;
    // PageOfId splits off the page prefix into inner. An unknown prefix gives a negative page and
    // an empty name.
    const int page = m_set.PageOfId(prefixedId, &inner);
    if (page < 0)
        return {};
    return m_set.Page(page).Repertory.SymptomFullName(inner, withArrows, bareName);
}

void TFormRepertorize::ListCaseRemedies(QTreeWidget *listView, QListWidget *checkList, const QStringList &entries)
{
    // All boxes are unchecked first, so afterwards only the remedies in entries are checked.
    if (checkList)
        for (int i = 0; i < checkList->count(); ++i)
            checkList->item(i)->setCheckState(Qt::Unchecked);
    if (listView)
        listView->clear();
    for (const QString &entry : entries) {
        // An entry such as "abc*200" gives caption "abc" and potency "200". An entry with no '*'
        // gives an empty potency.
        const QString caption = entry.section(u'*', 0, 0);
        const QString potency = entry.section(u'*', 1, 1);
        if (listView)
            new QTreeWidgetItem(listView, {caption, potency});
        if (checkList)
            for (int i = 0; i < checkList->count(); ++i)
                if (checkList->item(i)->text() == caption)
                    checkList->item(i)->setCheckState(Qt::Checked);
    }
}

void TFormRepertorize::ShowCheckedPanel(bool show)
{
    // The width is fixed only when the panel is shown; hiding it leaves the width as it was.
    if (show)
        m_panelChecked->setFixedWidth(200);
    m_panelChecked->setVisible(show);
}

void TFormRepertorize::SetPrescribeRemedy(std::function<void(const QString &)> prescribe)
{
    for (TFrameRepertorize *f : m_frames)
        f->PrescribeRemedy = prescribe;
}

void TFormRepertorize::SetCompareRemedy(std::function<void(TFrameRepertorize *)> compare)
{
    for (TFrameRepertorize *f : m_frames)
        f->CompareRemedy = compare;
}

void TFormRepertorize::SetCouplingCommand(std::function<void(TFrameRepertorize *)> coupling)
{
    m_coupling = std::move(coupling);
    // An empty function disables the action again.
    ACT_COUPLING->setEnabled(bool(m_coupling));
}

void TFormRepertorize::SetPrintCommand(std::function<void()> print)
{
    m_print = std::move(print);
    ACT_PRINT->setEnabled(bool(m_print));
}

// ------------------------------------------------------------- case files

bool TFormRepertorize::OpenCaseFile(const QString &path)
{
    QStringList ids;
    QString error;
    // A failed read stops before anything in the window changes.
    if (!ReadCaseFile(path, &ids, &error)) {
        ShowError(QString(), error);
        return false;
    }
    QStringList scoring;
    const bool scoringRead = ReadCaseScoring(path, &scoring, &error);
    // The symptoms are applied even when the scoring could not be read. The error is then shown,
    // but the result is still true because the case itself was loaded.
    SetCaseSymptoms(ids);
    if (!scoringRead) {
        ShowError(QString(), error);
        return true;
    }
    SetCaseScoring(scoring);
    return true;
}

bool TFormRepertorize::SaveCaseFile(const QString &path)
{
    QString error;
    // Short-circuit: the scoring is not written when the case file fails. The message shown is the
    // error of whichever write failed.
    if (!WriteCaseFile(path, GetCaseSymptoms(), &error) || !WriteCaseScoring(path, GetCaseScoring(), &error)) {
        ShowError(QString(), error);
        return false;
    }
    return true;
}

void TFormRepertorize::ACT_OPENFILEExecute()
{
    if (Mode() != 0)
        return;
    // The dialog starts from the last case file. An empty answer means cancelled, and CaseFileName
    // stays unchanged.
    const QString name = OpenFileDialog()(this, QStringLiteral("Открыть файл случая"), CaseFileName);
    if (name.isEmpty())
        return;
    CaseFileName = name;
    OpenCaseFile(name);
}

void TFormRepertorize::ACT_SAVEFILEExecute()
{
    if (Mode() != 0)
        return;
    // An empty case is not saved, and no dialog is opened.
    if (GetCaseSymptoms().isEmpty()) {
        ShowInfo(QStringLiteral("Нет данных для сохранения."));
        return;
    }
    const QString name = SaveFileDialog()(this, QStringLiteral("Сохранить случай как"), CaseFileName);
    if (name.isEmpty())
        return;
    CaseFileName = name;
    SaveCaseFile(name);
}

// -------------------------------------------------------- leaving, others

void TFormRepertorize::ACT_SAVEExecute()
{
    // Outside mode 1 this does nothing.
    if (Mode() == 1)
        accept();
}

void TFormRepertorize::ACT_CLOSEExecute()
{
    if (Mode() != 1) {
        QDialog::reject();
        return;
    }
    // Cancel, or any other answer, keeps the window open.
    switch (AskConfirm(QStringLiteral("Сохранить изменения?"), MB_Yes | MB_No | MB_Cancel)) {
    case MB_Yes: accept(); break;
    case MB_No: QDialog::reject(); break;
    default: break;
    }
}

// Escape and the window's close button both go through reject, so in mode 1 they ask the same
// question as "Выход".
void TFormRepertorize::reject()
{
    ACT_CLOSEExecute();
}

void TFormRepertorize::ACT_FIND_BYPAGEExecute()
{
    TFrameRepertorize *f = CurrentFrame();
    // Nothing happens while the current page shows that its repertory is not installed.
    if (!f || f->NotInstalledShown())
        return;
    // After a jump the list that shows the rubric keeps the focus (the jump
    // from a word search may have brought the other page to the front).
    if (f->SymptomGo()->exec() == QDialog::Accepted && CurrentFrame())
        CurrentFrame()->List(CurrentFrame()->LastList())->setFocus();
}

void TFormRepertorize::ACT_FONTExecute()
{
    // The first frame's font is the starting point. A cancelled pick changes nothing.
    const std::optional<QFont> font = PickFont(this, m_frames[0]->PageFont());
    if (!font)
        return;
    for (TFrameRepertorize *f : m_frames)
        f->ApplyFont(*font);
    // The family and the point size are stored in font.ini under section RUBRICA.
    IniWriteText(QStringLiteral("font.ini"), QStringLiteral("RUBRICA"), QStringLiteral("NAME"), font->family());
    IniWriteText(QStringLiteral("font.ini"), QStringLiteral("RUBRICA"), QStringLiteral("SIZE"),
                 QString::number(font->pointSize()));
}

QStringList TFormRepertorize::ModuleArguments(int module) const
{
    // The module must be in range; OpenModule checks this before calling.
    const DataModule &m = DataModules[static_cast<size_t>(module)];
    const TFrameRepertorize *f = CurrentFrame();
    const QString remedy = f ? f->Page()->CurrentRemedy : QString();
    // Four arguments: the module title, the module file inside the data folder, the remedy or "0"
    // when there is none, and "-".
    return {QString::fromUtf16(m.title), GlobalVar().dataDir() + PathSep + QString::fromUtf16(m.file),
            remedy.isEmpty() ? QStringLiteral("0") : remedy, QStringLiteral("-")};
}

void TFormRepertorize::AddBooksMenu(QMenu *menu)
{
    QMenu *books = menu->addMenu(QStringLiteral("Материя медика"));
    books->setObjectName(QStringLiteral("POPUP_METODIKA"));
    // Only installed books are listed here. Unlike the toolbar, this submenu makes no exception
    // for modules 13 and 15.
    for (const ModuleCommand &c : bookCommands)
        if (ModulePresent()[static_cast<size_t>(c.module)])
            // The page's CurrentRemedy is the column's remedy while its menu is open.
            books->addAction(QString::fromUtf16(c.caption), this, [this, module = c.module] { OpenModule(module); });
    // With no installed book the submenu is shown disabled.
    books->setEnabled(!books->isEmpty());
}

bool TFormRepertorize::OpenModule(int module)
{
    // Numbers outside DataModules return false before any file check.
    if (module < 0 || module >= DataModuleCount)
        return false;
    // The outside program lies beside ours; without it nothing happens.
    const QString program = GlobalVar().dataDir() + PathSep + QStringLiteral("matmedix");
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    // The four arguments go as they are, never through a shell.
    return QProcess::startDetached(program, ModuleArguments(module), GlobalVar().dataDir());
}

void TFormRepertorize::hideEvent(QHideEvent *e)
{
    // The remedies windows belong to this window's work: they go when it
    // closes (not when the window system merely hides it, as on minimising).
    if (!e->spontaneous())
        for (TFormSymptomInfo *info : findChildren<TFormSymptomInfo *>())
            info->close();
    QDialog::hideEvent(e);
}

void TFormRepertorize::changeEvent(QEvent *e)
{
    // Minimising the window minimises the whole program.
    MinimizeProgramOnMinimize(this, e);
    QDialog::changeEvent(e);
}

bool TFormRepertorize::eventFilter(QObject *watched, QEvent *e)
{
    // Hints of the items marked in the analysis come from the analysis window.
    if (watched == m_listChecked->viewport() && e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        // The row comes from the pointer position; -1 when no item is under the pointer.
        const int row = m_listChecked->indexAt(he->pos()).row();
        // The hint is empty when no row is under the pointer or no CheckedHint function is set.
        const QString hint = row >= 0 && CheckedHint ? CheckedHint(row) : QString();
        ShowWrappedHint(he, hint, m_listChecked->font(), m_listChecked->viewport());
        // Returning true consumes the event, so Qt shows no tooltip of its own.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
