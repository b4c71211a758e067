/*
 * Edits three settings held in globals: the loop flag, the repeat flag and the list of audio
 * extensions. Each show copies the globals into the controls, and the four move buttons then
 * change only the rows of listAudio. Nothing reaches the globals or the configuration file until
 * btOKClick reads the controls back, so Cancel needs no undo: the next show overwrites whatever
 * was left in the controls.
 */
#include "client/desk/forms/TfrmSetPlay.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/desk/Playlist.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmSetPlay::TfrmSetPlay(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetPlay"));
    setWindowTitle(QStringLiteral("Play set"));
    auto *tabs = new QTabWidget(this);
    auto *sheet = new QWidget(tabs);
    tabs->addTab(sheet, QStringLiteral("Audio settings"));

    auto *typeLabel = new QLabel(QStringLiteral("The type of player"), sheet);
    ListBox1 = namedControl<QListWidget>(sheet, "ListBox1");
    ListBox1->addItems({QStringLiteral(".MP3"), QStringLiteral(".WMA"), QStringLiteral(".MID"), QStringLiteral(".MIDI"),
                        QStringLiteral(".m3u"), QStringLiteral(".CDA"), QStringLiteral(".WAV")});
    listAudio = namedControl<QListWidget>(sheet, "listAudio");
    Button1 = namedButton(sheet, "Button1", QStringLiteral(">"));
    Button2 = namedButton(sheet, "Button2", QStringLiteral("<"));
    Button3 = namedButton(sheet, "Button3", QStringLiteral(">>"));
    Button4 = namedButton(sheet, "Button4", QStringLiteral("<<"));
    CheckBox1 = new QCheckBox(QStringLiteral("Loop"), sheet);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("Repeat"), sheet);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    // OK and Cancel are children of the dialog, not of the sheet, so they sit below the tabs and
    // belong to no page.
    btOK = namedButton(this, "btOK", QStringLiteral("OK"));
    btCancel = namedButton(this, "btCancel", QStringLiteral("Cancel"));

    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        moves->addWidget(b);
    moves->addStretch();
    auto *grid = new QGridLayout(sheet);
    grid->addWidget(typeLabel, 0, 0, 1, 3);
    grid->addWidget(ListBox1, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(listAudio, 1, 2);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);
    boxes->addStretch();
    grid->addLayout(boxes, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(tabs);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TfrmSetPlay::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSetPlay::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmSetPlay::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmSetPlay::Button4Click);
    connect(btOK, &QPushButton::clicked, this, &TfrmSetPlay::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetPlay::showEvent(QShowEvent *event)
{
    // The controls are filled before the base class handles the event, so the dialog appears with
    // the current settings already in it.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmSetPlay::FormShow()
{
    // Only the exact text "1" ticks a box; an empty or different value leaves it clear.
    CheckBox1->setChecked(ConfigPlayLoop == QLatin1String("1"));
    CheckBox2->setChecked(ConfigPlayRepeat == QLatin1String("1"));
    // The same dialog object can be shown again, and without the clear its rows would be added a
    // second time.
    listAudio->clear();
    listAudio->addItems(AudioKinds(ConfigAudioKinds));
}

void TfrmSetPlay::Button1Click()
{
    const QListWidgetItem *chosen = ListBox1->currentItem();
    // A list can keep a current item after its selection is gone, so both are tested before the
    // row counts as chosen.
    if (!chosen || !chosen->isSelected()) {
        ui::inform(this, QStringLiteral("请先选择音乐类型, 再点击添加!"));
        return;
    }
    // A type already listed is skipped without a message. The comparison respects case, so a row
    // ".mp3" does not keep ".MP3" from being added.
    if (listAudio->findItems(chosen->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        listAudio->addItem(chosen->text());
}

void TfrmSetPlay::Button2Click()
{
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    // With nothing selected the click does nothing.
    if (QListWidgetItem *chosen = listAudio->currentItem(); chosen && chosen->isSelected())
        delete chosen;
}

void TfrmSetPlay::Button3Click()
{
    // Emptying the list first avoids duplicates and gives the order of ListBox1; rows that came
    // from the settings but are not in ListBox1 are lost.
    listAudio->clear();
    for (int i = 0; i < ListBox1->count(); ++i)
        listAudio->addItem(ListBox1->item(i)->text());
}

void TfrmSetPlay::Button4Click()
{
    listAudio->clear();
}

void TfrmSetPlay::btOKClick()
{
    ConfigPlayLoop = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    ConfigPlayRepeat = CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The rows are stored as one string in their displayed order: ".MP3" and ".WAV" become
    // ".MP3;.WAV". FormShow splits that string into rows again through AudioKinds.
    QStringList kinds;
    for (int i = 0; i < listAudio->count(); ++i)
        kinds << listAudio->item(i)->text();
    ConfigAudioKinds = kinds.join(QLatin1Char(';'));
    const QString section = QStringLiteral("PlayKind");
    WriteConfigValue(QStringLiteral("Loop"), ConfigPlayLoop, section);
    WriteConfigValue(QStringLiteral("Repeat"), ConfigPlayRepeat, section);
    WriteConfigValue(QStringLiteral("Audio"), ConfigAudioKinds, section);
    accept();
}
