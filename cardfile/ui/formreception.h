#pragma once

#include "cardfile/model/receptiondata.h"
#include "cardfile/model/treatmentcycle.h"
#include "cardfile/ui/longtextedit.h"

#include <QDialog>

#include <functional>
#include <map>
#include <vector>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QTreeWidget;
class TQuesGrid;
struct TCheckedItem;
class TQuesGridView;
struct TCartItem;
struct TReceptionItem;

// "Прием пациента": one visit of a patient. Mode 1 edits it, mode 2 shows it
// read-only (the calendar's "Просмотреть прием"). The window also works out
// where the visit stands in the treatment cycle and shows the case-taking
// panels only on the first visit of a cycle.
class TFormReception : public QDialog
{
    Q_OBJECT
public:
    explicit TFormReception(QWidget *parent = nullptr);

    // 1 editable, 2 read-only.
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    bool Editable() const { return m_mode != 2; }

    void ResetReception();
    void ShowReception(const TReceptionItem &reception, bool complaintsOnly = false);
    void StoreReception(TReceptionItem &reception);
    // entries: the patient's entries in list order; position -1 for a new visit.
    void ComputeCycle(const std::vector<const TReceptionItem *> &entries, int position);
    void PrescribeRemedy(const QString &remedy);

    // The reception type chosen (index in the reception type list).
    int TypeIndex() const;
    void SetTypeIndex(int index);

    TReceptionData &Data() { return m_data; }
    const TTreatmentCycle &Cycle() const { return m_cycle; }
    const TReceptionItem *PrescribingVisit() const;
    const TReceptionItem *FollowingVisit() const;
    const TReceptionItem *PreviousVisit() const;
    // The remedy list the prescriptions are ticked in (sorted).
    const QStringList &AllRemedies() const { return m_remedies; }

    // Windows of the analysis, opened from the questioning panel ("Редактор"
    // opens the questioning editor itself). Each gets
    // this window and returns true when its result was taken. A button whose
    // hook is missing stays disabled.
    using Command = std::function<bool(TFormReception *)>;
    void SetAnalyseCommand(Command command);
    void SetPrimaryReactionCommand(Command command);
    void SetDiaryCommand(Command command);

    // The stored form of the window as it stands now counts as unchanged:
    // called after the window was filled, before it is shown.
    void MarkUnchanged();
    // True when saving now would store something else than when the window
    // was filled (the diary and control of other visits included).
    bool HasChanges();
    // "Отменить", Escape and the close box: with changes, asks first.
    void reject() override;

    // "Из предыд. приема": asks before it replaces complaints already typed.
    void BPrevComplaintsClick();
    void BRepertoryClick();
    void BEditorClick();
    void BAnalyseClick();
    // "Анализ": the program's analysis window for this visit (read-only for a
    // visit that is only shown); the analyses and the notes come back on
    // "Сохранить". False when nothing came back.
    bool OpenAnalysis();
    // The analysis window's "В реперториум": the repertory opens for this
    // visit with the marked items in its side panel.
    void SendToRepertory(const QList<TCheckedItem> &items);
    void BPrimaryReactionClick();
    void BDiaryClick();
    // "Первичная реакция" on this visit, and the diary (with its control) on
    // the prescribing and the following visit. False when nothing came back.
    bool OpenPrimaryReaction();
    bool OpenDiary();
    // The diary and the control write into other visits of the patient: the
    // card takes those fields over when it stores this visit.
    void StoreOtherVisits(const std::vector<TReceptionItem *> &entries) const;
    void BRestartClick();
    void BSaveClick();

    // Refills the symptom list from CaseSymptoms.
    void ListSymptoms();
    // Refills the prescription list and the ticks from CasePreps.
    void ListPrescriptions();

    QDateEdit *DateEdit;
    QTimeEdit *TimeEdit;
    QComboBox *ComboType;
    QGroupBox *PanelComplaints;
    QTableWidget *GridComplaints;
    QPushButton *BPrevComplaints;
    TLongTextEdit *MemoAnamnesis;
    QGroupBox *PanelQues;
    TQuesGridView *StringGridQues;
    QPushButton *BEditor;
    QPushButton *BAnalyse;
    QPushButton *BPrimaryReaction;
    QPushButton *BDiary;
    QGroupBox *PanelSymptoms;
    QListWidget *ListSymptomsBox;
    QPushButton *BRepertory;
    QGroupBox *PanelPreps;
    QTreeWidget *ListPreps;
    QWidget *PanelAllRemedies;
    QLineEdit *EPreparationFind;
    QListWidget *ListAllRemedies;
    QWidget *PanelPotency;
    QComboBox *ComboPotency;
    QPushButton *BSave;
    QPushButton *BCancel;
    QPushButton *BRestart;

protected:
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void readComplaints();
    void showComplaints();
    void applyCycle();
    void updateFollowUpButtons();
    void remedyItemChanged(QListWidgetItem *item);
    void prescriptionSelected();
    void potencyEdited(const QString &text);
    void searchEdited(const QString &text);
    void setRemedyTick(int index, bool checked);
    const TReceptionItem *entry(int index) const;
    // The entry with the follow-up fields changed in this window.
    const TReceptionItem *visit(int index) const;

    QWidget *m_panelBottom;
    int m_mode = 1;
    TReceptionData m_data;
    // The visit's targeted questioning, shown read-only beside the complaints
    // and edited in its own window ("Редактор").
    TQuesGrid *m_ques;
    TTreatmentCycle m_cycle;
    std::vector<const TReceptionItem *> m_entries;
    int m_position = -1;
    // Copies of the visits whose diary, control or primary reaction changed
    // here, by index in m_entries.
    std::map<int, TReceptionItem> m_changedVisits;
    QStringList m_remedies;
    bool m_filling = false;
    TReceptionItem m_unchanged; // the stored form when the window was filled
    Command m_analyse, m_primary, m_diary;
};
