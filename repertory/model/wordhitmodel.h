#pragma once

#include "wordquery.h"

#include <QAbstractListModel>

#include <vector>

class TRepertoryPage;
class TSymptom;

// The rubrics a word query finds in the repertory pages given (Orvel first),
// for the hit list of the symptom search: each row shows the rubric's full
// name without markup, with the words the query matched as highlights. The
// names are built only for the rows shown, so that a query finding most of
// a large repertory stays quick. The check mark works as in the rubric
// lists: the model reports a request and the page decides.
class TWordHitModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // Where the words to highlight stand in the name: a QVariantList of
    // QPoint (start, length) in characters.
    static constexpr int HighlightRole = Qt::UserRole + 1;

    explicit TWordHitModel(QObject *parent = nullptr);

    // The pages searched, in the order their hits come; pages not installed
    // find nothing.
    void SetPages(std::vector<TRepertoryPage *> pages);
    void Search(const QString &text);
    void Clear();

    const TWordQuery &Query() const { return m_query; }
    int HitCount() const { return static_cast<int>(m_hits.size()); }
    // Hits on the page of the given index (0 Orvel, 1 Tamsk).
    int HitCountOnPage(int pageIndex) const;
    TRepertoryPage *PageAt(int row) const;
    TSymptom *RubricAt(int row) const;
    QString FullNameAt(int row) const;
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
    struct Hit
    {
        TRepertoryPage *Page = nullptr;
        TSymptom *Symptom = nullptr;
    };
    std::vector<TRepertoryPage *> m_pages;
    std::vector<Hit> m_hits;
    TWordQuery m_query;
};
