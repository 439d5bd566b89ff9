#pragma once

#include "chesttimer/ChestSession.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

// The panel beside pelmora's form: the readout with the countdown to the target, the cues, the
// calibration and the item finder. It draws what the chest timer's session answers and passes
// the player's choices to it; whatever touches the form's own controls it signals.
class CountdownPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CountdownPanel(chesttimer::ChestSession& session, QWidget* parent = nullptr);

    // Redraws one part from the session.
    void refreshReadout(); // the second and the countdown
    void refreshTarget(); // target line, its clear button, the miss items, the offer
    void refreshShift();
    void refreshChestInfo(); // the line of the chest marked on the floor drawing
    void refreshFloorItems(); // the finder's items after a floor change
    void refreshFinder(); // the finder's lines, changed in place where the session allows
    void refreshFlash(); // the readout's background while a cue flashes

signals:
    // The player chose a target here (a finder line) or cleared it.
    void targetChanged();
    // The player moved the clock here (a nudge or an applied offer).
    void clockMoved();

public:
    QLabel* ReadoutSecond; // the running second, large
    QLabel* ReadoutCountdown; // the time left to the target
    QLabel* TargetLabel;
    QPushButton* ClearTargetButton;
    QLabel* ChestInfoLabel; // position of the chest marked on the floor drawing
    QCheckBox* CueCheck;
    QSpinBox* CueCountSpin;
    QSpinBox* CueSpacingSpin;
    QSlider* CueVolumeSlider;
    QSpinBox* CueOffsetSpin;
    QPushButton* NudgeBackButton;
    QPushButton* NudgeForwardButton;
    QLabel* ShiftLabel;
    QComboBox* MissItemCombo;
    QPushButton* MissButton;
    QLabel* OfferLabel;
    QPushButton* ApplyShiftButton;
    QComboBox* FinderItemCombo;
    QListWidget* FinderList;

private:
    void cueSettingsChanged();
    void nudge(std::int32_t seconds);
    void explainMiss();

    chesttimer::ChestSession& m_session;
    bool m_flashShown = false;
};
