#pragma once

#include <QDialog>

class QTextEdit;
class TRepertory;
class TSymptom;

// The remedies of one rubric (`TFormSymptomInfo`): its full name centred, its
// remedies with their grades as bold, italic and capitals, and its book
// reference at the right. Created per request, not modal, kept on top, and
// destroyed when closed; several may be open at once.
class TFormSymptomInfo : public QDialog
{
    Q_OBJECT
public:
    TFormSymptomInfo(const TRepertory &repertory, const TSymptom *symptom, const QFont &font, QWidget *parent = nullptr);

    QString PlainText() const;

private:
    QTextEdit *m_text;
};
