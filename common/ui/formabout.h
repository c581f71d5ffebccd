#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The About box: the program's title and version, the texts "info.txt" and
// "License.txt" of the program folder, and "Официальный сайт" opening the
// address of SITE in section ABOUT of "about.ini" there (hidden when none is set).
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    // folder: the program folder (the data directory when empty).
    explicit TFormAbout(QWidget *parent = nullptr, const QString &folder = QString());

    // The http(s) address of the maker's site, empty when none is set.
    static QString SiteAddress(const QString &folder);

    void BSiteClick();

    QLabel *LabelTitle = nullptr;
    QPlainTextEdit *MemoInfo = nullptr;
    QPlainTextEdit *MemoLicense = nullptr;
    QPushButton *BSite = nullptr;
    QPushButton *BClose = nullptr;

private:
    QString m_site;
};

void ShowAbout(QWidget *parent = nullptr);
