/*
 * A framed panel with a bold title and a wrapped hint, both taken from TAnalysisData and centred
 * between two stretches.
 */
#include "panelnoinstall.h"

#include "analysis/model/analysisdata.h"

#include <QLabel>
#include <QVBoxLayout>

TPanelNoInstall::TPanelNoInstall(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelNoInstall"));
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *title = new QLabel(TAnalysisData::NotInstalledText(), this);
    QFont f = title->font();
    f.setBold(true);
    // The title is 1.4 times the default size: 9 points become 12.6.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(TAnalysisData::NotInstalledHint(), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addStretch();
}
