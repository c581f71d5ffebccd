#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// One body function of the questioning by functions: "title: description".
struct TPimFunction
{
    QString Title;
    QString Description;
};

// The functions of analyse3.ini, one per line; the row number selects the
// function's link table.
class TFunctionList
{
public:
    static constexpr int FunctionCount = 8;

    void Clear() { ListPim.clear(); }
    void LoadFunctionList(QByteArrayView plain);
    void LoadText(QStringView text);

    QList<TPimFunction> ListPim;

    // The eight function names in table order.
    static QString ExpectedName(int index);
};
