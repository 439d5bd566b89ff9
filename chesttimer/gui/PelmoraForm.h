#pragma once

#include "chesttimer/ChestClock.h"
#include "chesttimer/ChestCountdown.h"
#include "chesttimer/ChestFinder.h"
#include "chesttimer/ChestGrid.h"
#include "chesttimer/ChestReport.h"
#include "chesttimer/KeyHook.h"
#include "chesttimer/MapExchange.h"
#include "chesttimer/PelmoraSettings.h"
#include "platform/gui/JobRunner.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CueSound;
class QCheckBox;
class QComboBox;
class QListWidget;
class QSlider;
class QSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class StringGrid;
class UpDownControl;

// The chest timer's main form: gets a map report from the map window, shows one floor at a
// time and predicts, against a seconds clock, what each chest of the floor yields.
// Controls and handlers keep the names of the original form. A panel beside the form's own
// area counts down to a chosen target (with cues), finds items, calibrates the clock and
// tells the chests apart.
class PelmoraForm : public QWidget
{
    Q_OBJECT
public:
    // link: the way to the map window (nullptr: none; "生成" then reports that corvane101
    // cannot be started); the exchange over it runs on a worker thread. settingsFile: the
    // settings file read once here.
    PelmoraForm(std::unique_ptr<chesttimer::MapWindowLink> link, const std::filesystem::path& settingsFile,
        chesttimer::MillisecondSource clock = chesttimer::monotonicMilliseconds, QWidget* parent = nullptr);
    ~PelmoraForm() override;

    // Shows a message to the user (a message box unless replaced, for example by a test).
    using MessageSink = std::function<void(const QString&)>;
    void setMessageSink(MessageSink sink) { m_showMessage = std::move(sink); }

    const chesttimer::ParsedMap& parsedMap() const { return m_map; }
    const chesttimer::PelmoraSettings& settings() const { return m_settings; }
    bool peekFlag() const { return m_hook.peekFlag(); }
    bool focusFlag() const { return m_hook.focusFlag(); }
    // True from "生成" until the map window's answer has been handled.
    bool isExchanging() const { return m_exchange.isRunning(); }

    // The countdown's target, if one is chosen.
    const std::optional<chesttimer::CountdownTarget>& target() const { return m_target; }
    void setTarget(const std::optional<chesttimer::CountdownTarget>& target);
    // The clock shift in effect for this session, in seconds.
    std::int32_t calibration() const { return m_calibration; }
    // Moves the clock by whole seconds (the running clock at once) and keeps the shift for
    // later starts.
    void nudgeClock(std::int32_t seconds);
    bool readoutFlashing() const { return m_flashing; }
    // The grid column (1..3) whose chest is marked on the floor drawing, 0 for none.
    int markedChest() const { return m_markedChest; }
    // Plays a cue tone (a CueSound unless replaced, for example by a test).
    using CuePlayer = std::function<void(chesttimer::CueKind kind, int volume)>;
    void setCuePlayer(CuePlayer player) { m_playCue = std::move(player); }
    // Width of the panel added beside the form's own 897 x 515 area.
    static constexpr int PANEL_WIDTH = 300;

signals:
    // The map exchange started by Button1Click has ended and its result is on view (or its
    // message shown).
    void exchangeFinished();

public:
    // The form's controls, named as the form names them (made in createControls).
    QLabel* Label1;
    QLineEdit* RankEdit;
    QLabel* Label2;
    QLineEdit* SeedEdit;
    QPushButton* Button1;
    QComboBox* ComboBox1;
    QPushButton* Button4;
    QLabel* NameLabel;
    QLabel* DepthLabel;
    QTextEdit* MapMemo;
    QLineEdit* DepthEdit;
    UpDownControl* UpDown1;
    QPushButton* FisrtButton;
    QPushButton* LastButton;
    QPushButton* PrevButton;
    QPushButton* NextButton;
    QPlainTextEdit* Memo1;
    QLineEdit* SecEdit;
    UpDownControl* UpDown2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton1;
    QToolButton* StartButton;
    QToolButton* StopButton;
    StringGrid* StringGrid1;
    QTimer* Timer1;

    // The added panel.
    QWidget* TimerPanel;
    QLabel* ReadoutSecond; // the running second, large
    QLabel* ReadoutCountdown; // the time left to the target
    QLabel* TargetLabel;
    QPushButton* ClearTargetButton;
    QLabel* ChestInfoLabel; // position of the chest under the mouse or in the selected column
    QCheckBox* CueCheck;
    QSpinBox* CueCountSpin;
    QSpinBox* CueSpacingSpin;
    QSlider* CueVolumeSlider;
    QPushButton* NudgeBackButton;
    QPushButton* NudgeForwardButton;
    QLabel* ShiftLabel;
    QComboBox* MissItemCombo;
    QPushButton* MissButton;
    QLabel* OfferLabel;
    QPushButton* ApplyShiftButton;
    QComboBox* FinderItemCombo;
    QListWidget* FinderList;

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ComboBox1Change(int index);
    void DepthEditChange();
    void SecEditChange();
    void NextButtonClick();
    void PrevButtonClick();
    void FisrtButtonClick();
    void LastButtonClick();
    void StartButtonClick();
    void StopButtonClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void Timer1Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate(const std::filesystem::path& settingsFile);
    void createControls();
    void RankEditEnter();
    void RankEditExit();
    bool keyHook(QObject* watched, QEvent* event);
    void applySteps(const chesttimer::KeyHook::Outcome& outcome);
    void stepFloor(chesttimer::FloorStep step);
    void StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect, bool selected);
    void createPanel();
    int currentFloorIndex() const;
    std::uint32_t currentSeed() const;
    void emptyItemCells();
    void gridCellClicked(int row, int column);
    void showChest(int column);
    void markChestOnFloor(int column);
    void refreshFloorItems();
    void refreshFinder();
    void finderLineChosen(int line);
    void refreshReadout();
    void replanCues();
    void cueTick(std::uint32_t now);
    void setFlash(bool on);
    void refreshShiftLabel();
    void refreshMissItems();
    void explainMiss();
    bool shortcutKey(int key);
    void exchangeDone(const chesttimer::ExchangeResult& result);
    void setExchangeCommandsEnabled(bool enabled);
    void setMemo1Report(const std::string& cp932);
    void showConversionError(const QString& text);

    std::unique_ptr<chesttimer::MapWindowLink> m_link;
    chesttimer::ParsedMap m_map;
    chesttimer::PelmoraSettings m_settings;
    chesttimer::ChestClock m_clock;
    chesttimer::KeyHook m_hook;
    chesttimer::PredictionGrid m_grid {};
    GameRng m_rng;
    std::string m_memo1Text; // the Shift_JIS text shown in Memo1
    MessageSink m_showMessage;
    bool m_conversionErrorShown = false;
    std::optional<chesttimer::CountdownTarget> m_target;
    std::string m_targetItem; // Shift_JIS
    std::int32_t m_calibration = 0;
    std::optional<std::int32_t> m_offer;
    chesttimer::CueSettings m_cueSettings;
    chesttimer::CueSchedule m_cues;
    std::optional<chesttimer::CountdownState> m_shownCountdown;
    QString m_shownSecond;
    bool m_flashing = false;
    std::uint32_t m_flashUntil = 0;
    int m_markedChest = 0;
    CuePlayer m_playCue;
    CueSound* m_sound = nullptr;
    std::vector<chesttimer::FinderHit> m_finderHits;
    // What the finder list was made for: floor, seed, item and first second.
    struct FinderQuery
    {
        int floorIndex = -1;
        std::uint32_t seed = 0;
        std::string item;
        std::int32_t from = 0;
        friend bool operator==(const FinderQuery&, const FinderQuery&) = default;
    };
    std::optional<FinderQuery> m_finderQuery;
    // Declared after m_link: destroyed (stopped and joined) before the link it uses.
    JobRunner m_exchange;
};
