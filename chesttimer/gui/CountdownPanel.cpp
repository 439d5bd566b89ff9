/*
 * Builds the panel's four groups (readout, cues, calibration, finder) and wires each control to
 * the ChestSession it holds by reference. Player actions go straight to the session; those that
 * change the target or move the clock are also emitted as targetChanged or clockMoved for the
 * owner to act on. The refresh methods pull texts from the session and are run by the
 * constructor's end and from outside; refreshFinder consumes the session's pending FinderChange to
 * patch the list in place. Buttons never take keyboard focus and input boxes take it only when
 * clicked.
 */
#include "chesttimer/gui/CountdownPanel.h"

#include "chesttimer/TimerCaptions.h"
#include "chesttimer/gui/PelmoraFont.h"
#include "platform/gui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace chesttimer;

using codec::fromUtf8;

namespace {

// A titled group of the panel with its layout (QVBoxLayout or QHBoxLayout).
template <class Layout> std::pair<QGroupBox*, Layout*> panelGroup(const QString& title, QWidget* panel)
{
    // The box is parented to the panel and the layout installed on the box, so Qt owns both and
    // the caller only adds the box.
    auto* box = new QGroupBox(title, panel);
    auto* layout = new Layout(box);
    layout->setContentsMargins(6, 4, 6, 4);
    return { box, layout };
}

// A row of the panel: a widget that takes the spare width, then one at its own width.
QHBoxLayout* panelRow(QWidget* wide, QWidget* narrow)
{
    // The row has no parent; addLayout on the caller's layout takes it over.
    auto* row = new QHBoxLayout;
    row->addWidget(wide, 1);
    row->addWidget(narrow);
    return row;
}

// The readout's background while a cue flashes; otherwise refreshFlash restores the panel's own
// window colour.
const QColor FLASH_BACKGROUND(255, 220, 0);

// A cue setting's box: its range and step (the core's), its value, unit and tip.
QSpinBox* cueSpin(QWidget* parent, int low, int high, int step, int value, const QString& suffix, const QString& tip)
{
    auto* box = new QSpinBox(parent);
    // The range is set before the value, since a QSpinBox starts at 0..99 and would clamp a value
    // such as a spacing in milliseconds.
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setToolTip(tip);
    return box;
}

}

CountdownPanel::CountdownPanel(ChestSession& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 12, 8);
    layout->setSpacing(6);

    auto [readoutBox, readoutLayout] = panelGroup<QVBoxLayout>(QStringLiteral("カウントダウン"), this);
    readoutLayout->setSpacing(2);
    ReadoutSecond = new QLabel(readoutBox);
    ReadoutSecond->setFont(pelmoraGothic(34, false, true));
    ReadoutSecond->setAlignment(Qt::AlignCenter);
    // Background filling must be on for the Window colour that refreshFlash sets in the palette to
    // show.
    ReadoutSecond->setAutoFillBackground(true);
    ReadoutCountdown = new QLabel(readoutBox);
    ReadoutCountdown->setFont(pelmoraGothic(20, false, true));
    ReadoutCountdown->setAlignment(Qt::AlignCenter);
    ReadoutCountdown->setAutoFillBackground(true);
    TargetLabel = new QLabel(readoutBox);
    TargetLabel->setWordWrap(true);
    ClearTargetButton = new QPushButton(fromUtf8(CLEAR_TARGET_CAPTION), readoutBox);
    ClearTargetButton->setToolTip(fromUtf8(CLEAR_TARGET_CAPTION) + QStringLiteral(" (F8)"));
    ClearTargetButton->setFocusPolicy(Qt::NoFocus);
    ChestInfoLabel = new QLabel(readoutBox);
    readoutLayout->addWidget(ReadoutSecond);
    readoutLayout->addWidget(ReadoutCountdown);
    readoutLayout->addLayout(panelRow(TargetLabel, ClearTargetButton));
    readoutLayout->addWidget(ChestInfoLabel);
    layout->addWidget(readoutBox);

    // Every cue control is set from the session's settings here, before any connect below, so
    // these initial values never reach cueSettingsChanged.
    const CueSettings& cues = m_session.cueSettings();
    auto [cueBox, cueLayout] = panelGroup<QHBoxLayout>(fromUtf8(CUE_GROUP_CAPTION), this);
    CueCheck = new QCheckBox(fromUtf8(CUE_ENABLE_CAPTION), cueBox);
    CueCheck->setChecked(cues.enabled);
    CueCheck->setToolTip(fromUtf8(CUE_HINT));
    CueCountSpin
        = cueSpin(cueBox, 0, CUE_MAX_SHORT, 1, cues.shortCount, fromUtf8(CUE_COUNT_UNIT), fromUtf8(CUE_COUNT_CAPTION));
    CueSpacingSpin = cueSpin(cueBox, CUE_SPACING_MIN_MS, CUE_SPACING_MAX_MS, CUE_SPACING_STEP_MS, cues.spacingMs,
        fromUtf8(MILLISECONDS_UNIT), fromUtf8(CUE_SPACING_CAPTION));
    CueVolumeSlider = new QSlider(Qt::Horizontal, cueBox);
    CueVolumeSlider->setRange(0, CUE_VOLUME_MAX);
    CueVolumeSlider->setValue(cues.volume);
    CueVolumeSlider->setToolTip(fromUtf8(CUE_VOLUME_CAPTION));
    CueOffsetSpin = cueSpin(cueBox, CUE_OFFSET_MIN_MS, CUE_OFFSET_MAX_MS, CUE_OFFSET_STEP_MS, cues.offsetMs,
        fromUtf8(MILLISECONDS_UNIT), fromUtf8(CUE_OFFSET_TIP));
    cueLayout->addWidget(CueCheck);
    cueLayout->addWidget(CueCountSpin);
    cueLayout->addWidget(CueSpacingSpin);
    // Stretch 1 gives the volume slider the row's spare width; the boxes stay at their own width.
    cueLayout->addWidget(CueVolumeSlider, 1);
    cueLayout->addWidget(CueOffsetSpin);
    layout->addWidget(cueBox);

    auto [shiftBox, shiftLayout] = panelGroup<QVBoxLayout>(fromUtf8(SHIFT_GROUP_CAPTION), this);
    shiftLayout->setSpacing(3);
    NudgeBackButton = new QPushButton(fromUtf8(NUDGE_BACK_CAPTION), shiftBox);
    NudgeBackButton->setToolTip(fromUtf8(NUDGE_BACK_TIP));
    NudgeForwardButton = new QPushButton(fromUtf8(NUDGE_FORWARD_CAPTION), shiftBox);
    NudgeForwardButton->setToolTip(fromUtf8(NUDGE_FORWARD_TIP));
    for (QPushButton* b : { NudgeBackButton, NudgeForwardButton })
        b->setFocusPolicy(Qt::NoFocus);
    ShiftLabel = new QLabel(shiftBox);
    auto* nudgeRow = new QHBoxLayout;
    nudgeRow->addWidget(NudgeBackButton);
    nudgeRow->addWidget(NudgeForwardButton);
    nudgeRow->addWidget(ShiftLabel, 1);
    MissItemCombo = new QComboBox(shiftBox);
    MissItemCombo->setToolTip(fromUtf8(MISS_ITEMS_CAPTION));
    MissButton = new QPushButton(fromUtf8(EXPLAIN_MISS_CAPTION), shiftBox);
    MissButton->setFocusPolicy(Qt::NoFocus);
    OfferLabel = new QLabel(shiftBox);
    OfferLabel->setWordWrap(true);
    ApplyShiftButton = new QPushButton(fromUtf8(APPLY_SHIFT_CAPTION), shiftBox);
    ApplyShiftButton->setFocusPolicy(Qt::NoFocus);
    // Disabled until the session holds an offer; refreshTarget and explainMiss set it again from
    // hasOffer.
    ApplyShiftButton->setEnabled(false);
    shiftLayout->addLayout(nudgeRow);
    shiftLayout->addLayout(panelRow(MissItemCombo, MissButton));
    shiftLayout->addLayout(panelRow(OfferLabel, ApplyShiftButton));
    layout->addWidget(shiftBox);

    auto [finderBox, finderLayout] = panelGroup<QVBoxLayout>(fromUtf8(FINDER_GROUP_CAPTION), this);
    FinderItemCombo = new QComboBox(finderBox);
    FinderItemCombo->setToolTip(fromUtf8(FINDER_ITEMS_CAPTION));
    FinderList = new QListWidget(finderBox);
    FinderList->setFont(pelmoraGothic(12, true));
    FinderList->setToolTip(QStringLiteral("秒・列・宝箱・アイテム（選ぶと目標になります）"));
    finderLayout->addWidget(FinderItemCombo);
    finderLayout->addWidget(FinderList, 1);
    layout->addWidget(finderBox, 1);

    for (QComboBox* box : { MissItemCombo, FinderItemCombo })
        box->setFocusPolicy(Qt::ClickFocus);
    FinderList->setFocusPolicy(Qt::ClickFocus);
    // Cue inputs take focus only on a click, and the checkbox never, so typing keys are not taken
    // by them unasked.
    for (QWidget* w : std::initializer_list<QWidget*> { CueCountSpin, CueSpacingSpin, CueVolumeSlider, CueOffsetSpin })
        w->setFocusPolicy(Qt::ClickFocus);
    CueCheck->setFocusPolicy(Qt::NoFocus);

    connect(ClearTargetButton, &QPushButton::clicked, this, [this] {
        m_session.clearTarget();
        emit targetChanged();
    });
    // All five cue controls lead to one handler that rereads every widget, so the order of changes
    // does not matter.
    connect(CueCheck, &QCheckBox::toggled, this, &CountdownPanel::cueSettingsChanged);
    connect(CueCountSpin, &QSpinBox::valueChanged, this, &CountdownPanel::cueSettingsChanged);
    connect(CueSpacingSpin, &QSpinBox::valueChanged, this, &CountdownPanel::cueSettingsChanged);
    connect(CueVolumeSlider, &QSlider::valueChanged, this, &CountdownPanel::cueSettingsChanged);
    connect(CueOffsetSpin, &QSpinBox::valueChanged, this, &CountdownPanel::cueSettingsChanged);
    connect(NudgeBackButton, &QPushButton::clicked, this, [this] { nudge(-1); });
    connect(NudgeForwardButton, &QPushButton::clicked, this, [this] { nudge(+1); });
    connect(MissButton, &QPushButton::clicked, this, &CountdownPanel::explainMiss);
    // An applied offer changes the clock, so the target's texts and readout are redrawn and the
    // owner told.
    connect(ApplyShiftButton, &QPushButton::clicked, this, [this] {
        m_session.applyOffer();
        refreshTarget();
        emit clockMoved();
    });
    // The chosen item goes to the session by its text in CP932; refreshFloorItems blocks this
    // signal while it refills the box.
    connect(FinderItemCombo, &QComboBox::currentIndexChanged, this, [this] {
        m_session.setFinderItem(codec::toCp932(FinderItemCombo->currentText()));
        refreshFinder();
    });
    // refreshFinder blocks the list's signals, so only the player's own row changes reach
    // chooseFinderLine; a cleared list can report row -1.
    connect(FinderList, &QListWidget::currentRowChanged, this, [this](int line) {
        if (m_session.chooseFinderLine(line))
            emit targetChanged();
    });

    // refreshTarget ends with refreshReadout, so the readout is drawn twice here.
    refreshShift();
    refreshTarget();
    refreshReadout();
}

void CountdownPanel::cueSettingsChanged()
{
    // Starts from the session's settings and overwrites the five widget fields, keeping whatever
    // else the session holds in them.
    CueSettings settings = m_session.cueSettings();
    settings.enabled = CueCheck->isChecked();
    settings.shortCount = CueCountSpin->value();
    settings.spacingMs = CueSpacingSpin->value();
    settings.volume = CueVolumeSlider->value();
    settings.offsetMs = CueOffsetSpin->value();
    m_session.setCueSettings(settings);
}

void CountdownPanel::nudge(std::int32_t seconds)
{
    m_session.nudge(seconds);
    emit clockMoved();
}

void CountdownPanel::refreshReadout()
{
    // The session says when the readout has changed; a label left with its text is not redrawn.
    ReadoutSecond->setText(codec::toQString(m_session.readoutSecondText()));
    ReadoutCountdown->setText(codec::toQString(m_session.readoutCountdownText()));
}

void CountdownPanel::refreshTarget()
{
    TargetLabel->setText(codec::toQString(m_session.targetText()));
    ClearTargetButton->setEnabled(m_session.hasTarget());
    // The items the target's chest can give, to say which one it gave after a miss.
    MissItemCombo->clear();
    for (const std::string& item : m_session.missItems())
        MissItemCombo->addItem(codec::toQString(item));
    // When the predicted item is not in the list, the current item stays as the combo left it
    // after refilling (the first item, if any).
    const int predicted = MissItemCombo->findText(codec::toQString(m_session.targetItem()));
    if (predicted >= 0)
        MissItemCombo->setCurrentIndex(predicted);
    MissItemCombo->setEnabled(m_session.hasTarget());
    MissButton->setEnabled(m_session.hasTarget());
    OfferLabel->setText(codec::toQString(m_session.offerText()));
    ApplyShiftButton->setEnabled(m_session.hasOffer());
    refreshReadout();
}

void CountdownPanel::refreshShift() { ShiftLabel->setText(codec::toQString(m_session.shiftText())); }

void CountdownPanel::refreshChestInfo() { ChestInfoLabel->setText(codec::toQString(m_session.chestInfoText())); }

// The shift that explains the item the target's chest gave, offered (not applied).
void CountdownPanel::explainMiss()
{
    // The combo's text is turned back into CP932, the form the session gave the items in.
    const MissProposal proposal = m_session.explainMiss(codec::toCp932(MissItemCombo->currentText()));
    OfferLabel->setText(codec::toQString(proposal.text));
    ApplyShiftButton->setEnabled(m_session.hasOffer());
}

void CountdownPanel::refreshFloorItems()
{
    // The blocker keeps clear, addItem and setCurrentIndex from firing currentIndexChanged, which
    // would push the item back into the session; an item not found gives index -1, no current
    // item.
    const QSignalBlocker block(FinderItemCombo);
    FinderItemCombo->clear();
    for (const std::string& item : m_session.finderItems())
        FinderItemCombo->addItem(codec::toQString(item));
    FinderItemCombo->setCurrentIndex(FinderItemCombo->findText(codec::toQString(m_session.finderItem())));
}

void CountdownPanel::refreshFinder()
{
    // The change says whether the list starts over and how many lines left its front; the rest is
    // appended from the list's count. A list of 10 with droppedFront 2 and 12 lines loses two
    // items, keeps 8 and gains lines[8] to lines[11].
    const FinderChange change = m_session.takeFinderChange();
    const std::vector<FinderLine>& lines = m_session.finderLines();
    const QSignalBlocker block(FinderList);
    if (change.rebuilt)
        FinderList->clear();
    // The count check stops the deletions when the list runs short of droppedFront items.
    for (int i = 0; i < change.droppedFront && FinderList->count() > 0; ++i)
        delete FinderList->takeItem(0);
    if (lines.empty()) {
        // An item that no chest gives within the finder's seconds is said so in the list.
        const std::string none = m_session.finderEmptyText();
        // The empty text is added only on a rebuild, so a later patch does not add it a second
        // time.
        if (change.rebuilt && !none.empty())
            FinderList->addItem(codec::toQString(none));
        return;
    }
    // Appending from the current count relies on the items kept matching the first lines one for
    // one.
    for (auto i = static_cast<std::size_t>(FinderList->count()); i < lines.size(); ++i)
        FinderList->addItem(codec::toQString(lines[i].text));
}

void CountdownPanel::refreshFlash()
{
    const bool on = m_session.readoutFlashing();
    // The palettes are touched only when the flash turns on or off, not on every call.
    if (on == m_flashShown)
        return;
    m_flashShown = on;
    for (QLabel* label : { ReadoutSecond, ReadoutCountdown }) {
        QPalette p = label->palette();
        // The off colour is read from the panel's own palette, so the labels go back to the
        // surrounding background.
        p.setColor(QPalette::Window, on ? FLASH_BACKGROUND : palette().color(QPalette::Window));
        label->setPalette(p);
    }
}
