#pragma once

#include "repertory/model/couplingmodel.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TFormRepertorize;
class TFrameRepertorize;

// The remedy comparison (`TFormCoupling`, caption "Сопряжение препарата"):
// one base remedy set against up to ten others in one materia-medica book or
// table. The base remedy's article fills the main view, the ticked entries
// fill the stacked views beside it, and a sub-section scrolls every view to
// it. Created at start-up and shown modally from a repertory page.
class TFormCoupling : public QDialog
{
    Q_OBJECT
public:
    // What the views hold at most, in characters.
    static constexpr int MaxViewChars = 10485760;

    explicit TFormCoupling(QWidget *parent = nullptr);
    ~TFormCoupling() override;

    TCouplingModel &Model() { return m_model; }

    // Gives the repertorization window its two commands: "Сопряжение
    // препарата" of the results and the toolbar's "Сопряжение".
    void AttachTo(TFormRepertorize *form);

    // Sets the base remedy and the remedies to compare (nullptr for none),
    // and empties the window.
    void OpenComparison(const QString &baseRemedy, QStringList *remedies);
    // What a page does before showing the window: remembers the book chosen,
    // opens the comparison, and puts the book back (which loads it for the
    // new base remedy).
    void PrepareComparison(TFrameRepertorize *page, const QString &baseRemedy, QStringList *remedies);
    // The results' command: the column's remedy, with the remedies marked
    // for differentiation when "Дифф" is on.
    void CompareFromResults(TFrameRepertorize *page);
    // The toolbar's command: the remedies picked in "Выбор препаратов".
    void CompareChosen(TFrameRepertorize *page);

    // Shows a modal dialog and returns its result; tests replace it.
    std::function<int(QDialog *)> ExecDialog;
    // Runs the loading of a book; behind the progress window by default.
    std::function<void(const std::function<void()> &job)> RunLoad;

    // ---- the practitioner's actions
    // Selects the tree node of a module (-1: no node); the change loads it.
    void SelectBook(int module);
    // The tree node of the group at the given index.
    void SelectGroup(int group);
    void TreeViewBooksChange();
    // "все" (true) or "избранные" (false).
    void SetShowAll(bool all);
    void ShowEntry(int row);
    void RefillViews();
    void ListBoxPrepsClickCheck(int row, bool checked);
    // A comparison panel's "Закрыть окошко" (panel 2 to 11).
    void ClosePanel(int panel);
    void BDeleteClick();
    void ListBoxSectionsClick(int row);
    void EPreparationFindChange();
    void BFindNextClick();

    // ---- what the window shows
    // The view of panel 1 (main) to 11.
    QTextEdit *View(int panel) const { return m_views[size_t(panel - 1)]; }
    QWidget *Panel(int panel) const { return m_panels[size_t(panel - 1)]; }
    QLabel *PanelCaptionOf(int panel) const { return m_captions[size_t(panel - 1)]; }
    int VisiblePanelCount() const;

    QTreeWidget *TreeViewBooks;
    QLineEdit *EPreparationFind;
    QToolButton *BFindNext;
    QListWidget *ListBoxPreps;
    QWidget *PanelListBoxPrepsBtn;
    QRadioButton *RadioAll;
    QRadioButton *RadioChosen;
    QPushButton *BDelete;
    QListWidget *ListBoxSections;
    QLabel *PanelCaption;

protected:
    void hideEvent(QHideEvent *e) override;

private:
    QWidget *buildPanel(int panel);
    void loadBook();
    void fillEntryList();
    void refreshChecks();
    void clearViews();
    bool loadView(QTextEdit *view, int item, QString *error);
    void applySubSection(QTextEdit *view, const QString &name);
    void markBaseRemedy();
    int moduleOf(QTreeWidgetItem *node) const;

    TCouplingModel m_model;
    std::array<QWidget *, TCouplingModel::MaxViews> m_panels{};
    std::array<QLabel *, TCouplingModel::MaxViews> m_captions{};
    std::array<QTextEdit *, TCouplingModel::MaxViews> m_views{};
    std::array<int, TCouplingModel::MaxViews> m_panelItems{};  // the entry each panel shows
    bool m_filling = false;
    bool m_panelReduced = false;  // opened without a list to compare
};

// The one comparison window of the program (nullptr before it is created).
TFormCoupling *FormCoupling();
