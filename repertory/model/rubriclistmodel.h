#pragma once

#include <QAbstractListModel>

class TRepertory;
class TSymptom;

// What every list of rubrics shows the same way for a rubric of the given
// level: the tick (none for a comment, greyed for level 0 or a rubric without
// remedies, else chosen or not), the grey background of a comment, which is a
// header inside the lists, and whether the tick can be changed.
QVariant RubricCheckState(const TSymptom &s, int level);
QVariant RubricBackground(const TSymptom &s);
Qt::ItemFlags RubricFlags(Qt::ItemFlags flags, const TSymptom *s, int level);

// The rubrics of one level of the browser's cascading lists: the level-0
// rubrics of a repertory, or the children of one rubric. The check mark is
// the rubric's Chosen; level-0 rubrics and rubrics without remedies show a
// greyed box, comments none. Changing a check mark does not change the rubric:
// the model reports the request and the page decides.
class TRubricListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit TRubricListModel(int level, QObject *parent = nullptr);

    int Level() const { return m_level; }
    // Level 0: every level-0 rubric of the repertory; other levels: the
    // children of parent. nullptr empties the list.
    void ShowTop(const TRepertory *repertory);
    void ShowChildren(const TSymptom *parent);
    void Clear();
    const TSymptom *Parent() const { return m_parent; }

    TSymptom *RubricAt(int row) const;
    // The check marks changed outside the list.
    void RefreshChecks();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // The user ticked (true) or cleared a rubric's box.
    void checkRequested(int row, bool checked);

private:
    int m_level;
    const TRepertory *m_repertory = nullptr;
    const TSymptom *m_parent = nullptr;
};
