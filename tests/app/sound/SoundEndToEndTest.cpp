// What the player really plays, recorded from the virtual sound device the test set-up starts.
//
// One clock serves both sides: the performance counter of this process. Frames and clicks are
// stamped with it as they happen; the recording gets it from the moments its file grew (see
// SinkRecorder), so a sample of the recording maps to the moment it was heard to within a few
// tens of milliseconds (kClockMarginMs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "HostShell.h"
#include "Schedule.h"
#include "SinkRecording.h"
#include "SoundAnalysis.h"
#include "SwfSoundWriter.h"
#include "SwfWriter.h"
#include "app/DeclareDlg.h"
#include "app/Mixer.h"
#include "app/StartupRecord.h"
#include "app/TovaliDlg.h"
#include "skin/Definitions.h"
#include "skin/InitDefs.h"
#include "support/ErrorBoxRecorder.h"
#include "support/TempFiles.h"
#include "support/ThreadWindows.h"

namespace {

// Far above the silence of the null sink (exact zeros), far below the movies' sound.
constexpr double kHeardRms = 300;
constexpr double kQuietRms = 30;
// Loudness is judged over whole seconds (the demo's tune has rests of half a second)
// and silence over 10 ms stretches.
constexpr double kHeardStretchMs = 1000;
constexpr double kQuietStretchMs = 10;
constexpr double kPauseLimitMs = 250;
// The longest break in a sound that plays on.
constexpr double kBreakLimitMs = 250;

// The tone movie: one tone a frame, from a cycle of 32, for 60 seconds.
constexpr int kToneFps = 12;
constexpr int kToneFrames = 60 * kToneFps;
constexpr int kTones = 32;
constexpr double kFrameMs = 1000.0 / kToneFps;
// How far the recording's clock may be off: its fragments are 10 ms, and the sound server hands
// them on a little before the null sink's own latency has passed.
constexpr double kClockMarginMs = 25;
// How many frames the sound heard may be off the frame shown: the player follows the device's
// clock, which counts what the sound server holds too, but a sample may fall on a change of tone.
constexpr int kFramesApart = 1;

double ToneOf(int frame)
{
    return 500.0 + 100.0 * (frame % kTones);
}

// How many frames the frame whose tone this is lies ahead of `frame` (behind when negative),
// the nearest way round the cycle of tones.
int FramesAhead(size_t tone, int frame)
{
    const int cycle = (static_cast<int>(tone) - frame % kTones + kTones) % kTones;
    return cycle >= kTones / 2 ? cycle - kTones : cycle;
}

std::string ToneMovie()
{
    constexpr int kPerFrame = Recording::kRate / kToneFps;
    swf::Movie movie(200, 150, kToneFps);
    movie.background(swf::Color{20, 120, 60});
    const swf::SoundFormat adpcm{swf::SoundCodec::Adpcm, swf::SoundRate::k44, true, false};
    movie.tag(swf::kSoundStreamHead2, swf::streamHeadBody(adpcm, kPerFrame));
    double phase = 0;
    std::vector<int16_t> block(kPerFrame);
    for (int frame = 0; frame < kToneFrames; ++frame) {
        // The phase runs on across frames, so a change of tone does not click.
        for (int16_t& sample : block) {
            sample = static_cast<int16_t>(12000 * std::sin(phase));
            phase = std::fmod(phase + 2 * std::numbers::pi * ToneOf(frame) / Recording::kRate, 2 * std::numbers::pi);
        }
        movie.tag(swf::kSoundStreamBlock, swf::encodeAdpcm(block, 1, 4)).showFrame();
    }
    const swf::Bytes bytes = movie.finish();
    return std::string(bytes.begin(), bytes.end());
}

std::wstring DemoDirectory()
{
    std::wstring dir = L"" DEMO_PLAYER_DIR;
    std::replace(dir.begin(), dir.end(), L'/', L'\\');
    return dir + L"\\";
}

// The loudness of each stretch from `fromMs` to `toMs`.
std::vector<double> Levels(const Recording& sound, double fromMs, double toMs, double stretchMs)
{
    return RmsPerStretch(sound.Between(fromMs, toMs), static_cast<size_t>(stretchMs * Recording::kRate / 1000));
}

// How long after `fromMs` the sound fell silent for good, up to `toMs`.
double SilentAfter(const Recording& sound, double fromMs, double toMs)
{
    const std::vector<double> levels = Levels(sound, fromMs, toMs, kQuietStretchMs);
    const auto lastLoud = std::find_if(levels.rbegin(), levels.rend(), [](double rms) { return rms >= kQuietRms; });
    return static_cast<double>(levels.rend() - lastLoud) * kQuietStretchMs;
}

// How long after `fromMs` the sound was heard again.
double HeardAfter(const Recording& sound, double fromMs, double toMs)
{
    const std::vector<double> levels = Levels(sound, fromMs, toMs, kQuietStretchMs);
    const auto firstLoud = std::find_if(levels.begin(), levels.end(), [](double rms) { return rms >= kHeardRms; });
    return static_cast<double>(firstLoud - levels.begin()) * kQuietStretchMs;
}

double Quietest(const std::vector<double>& levels)
{
    return levels.empty() ? 0 : *std::min_element(levels.begin(), levels.end());
}

double Loudest(const std::vector<double>& levels)
{
    return levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
}

// The player opens with its programme playing and its declaration coming up over it half a
// second later; the measures begin once the declaration is closed again.
class OpeningOfThePlayer {
public:
    explicit OpeningOfThePlayer(CTovaliDlg& player) : m_player(player) {}

    void Tick()
    {
        if (m_shownMs == 0 && m_player.IsInitialized())
            m_shownMs = NowMs();
        if (CQmDeclareDlg* declaration = FindThreadWindowObject<CQmDeclareDlg>()) {
            declaration->PostMessage(WM_COMMAND, CQmDeclareDlg::kIdOk);
            m_closing = true;
        }
    }
    bool Over() const { return m_closing && FindThreadWindowObject<CQmDeclareDlg>() == nullptr; }
    double ShownMs() const { return m_shownMs; }

private:
    CTovaliDlg& m_player;
    double m_shownMs = 0;
    bool m_closing = false;
};

// The longest run of silence from `fromMs` to `toMs`.
double LongestSilence(const Recording& sound, double fromMs, double toMs)
{
    double longest = 0;
    double run = 0;
    for (const double rms : Levels(sound, fromMs, toMs, kQuietStretchMs)) {
        run = rms < kQuietRms ? run + kQuietStretchMs : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

void Click(CTovaliDlg& player, UINT id)
{
    player.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
}

void SelectProgramme(CTovaliDlg& player, int index)
{
    player.GetProgrammeList()->SetCurSel(index);
    player.SendMessage(WM_COMMAND, MAKEWPARAM(CTovaliDlg::kIdList, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(player.GetProgrammeList()->GetHwnd()));
}

// The real player window on a catalogue folder, as the application opens it.
QmDialogInitDef PlayerRecord()
{
    QmDialogInitDef record;
    ReadInitDef(record, L"IDD_TOVALI_DIALOG");
    PrepareMainWindowRecord(record, 1024, 768);
    return record;
}

class SoundThroughTheDevice : public testing::Test {
protected:
    void SetUp() override
    {
        const char* sink = std::getenv("TOVALI_SOUND_SINK");
        if (sink == nullptr || *sink == '\0')
            GTEST_SKIP() << "sound tests skipped: the test set-up started no sound server (TOVALI_SOUND_SINK is unset)";
        if (waveOutGetNumDevs() == 0)
            GTEST_SKIP() << "sound tests skipped: Wine reports no waveOut device";
        if (!m_shell.Open(m_dir.Path()))
            GTEST_SKIP() << "sound tests skipped: not under Wine, no Unix programs to record with";
        m_sink = sink;
        std::string error;
        ASSERT_TRUE(m_recorder.Start(m_sink, error)) << error;
        // A master mute left on by anything before would silence everything here.
        CMixer().SetMute(false);
        UnloadDefinitions();
        // Start-up registers the movie control's class before any player window exists.
        ASSERT_TRUE(CShockwaveFlash::RegisterWindowClass());
    }
    void TearDown() override { UnloadDefinitions(); }

    // What the sound server says of its sink's mute, as pactl prints it.
    std::string SinkMute()
    {
        const auto result = m_shell.Run("pactl get-sink-mute '" + m_sink + "'");
        std::string text = result ? result->output : "pactl did not answer";
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    }


    Recording Finish(double untilMs)
    {
        EXPECT_TRUE(m_recorder.WaitUntilRecorded(untilMs)) << "the recording stopped early";
        m_recorder.Stop();
        return m_recorder.Take();
    }

    TempDir m_dir;
    HostShell m_shell;
    SinkRecorder m_recorder{m_shell};
    std::string m_sink;
};

TEST_F(SoundThroughTheDevice, TheFirstDemoProgrammeIsHeardMutedAndStoppedBySwitching)
{
    CurrentDirectoryScope scope(DemoDirectory());
    ErrorBoxRecorder boxes;
    CTovaliDlg player(PlayerRecord());
    player.SetProgramDirectory(DemoDirectory());
    struct {
        double start = 0, mute = 0, unmute = 0, switched = 0, end = 0;
    } at;
    std::string sinkWhenMuted;
    bool mixerMuted = false;
    OpeningOfThePlayer opening(player);
    Schedule schedule(
        [&] { return opening.Over(); },
        {
        {0,
         [&] {
             at.start = NowMs();
             EXPECT_TRUE(player.GetFlashPlayer()->Control().IsPlaying());
         }},
        {3500,
         [&] {
             at.mute = NowMs();
             Click(player, CTovaliDlg::kIdMute);
             mixerMuted = CMixer().IsMuted();
             sinkWhenMuted = SinkMute();
         }},
        {5500,
         [&] {
             at.unmute = NowMs();
             Click(player, CTovaliDlg::kIdMute);
         }},
        {8000,
         [&] {
             at.switched = NowMs();
             SelectProgramme(player, 1);
         }},
        {9500,
         [&] {
             at.end = NowMs();
             player.PostMessage(WM_COMMAND, QmDialog::kIdClose);
         }},
        },
        [&] { opening.Tick(); });
    EXPECT_EQ(player.DoModal(), 1);
    const Recording sound = Finish(at.end);
    EXPECT_TRUE(boxes.Texts().empty());

    // Heard every second up to the mute.
    const std::vector<double> playing = Levels(sound, at.start, at.mute, kHeardStretchMs);
    ASSERT_GE(playing.size(), 3u);
    EXPECT_GT(Quietest(playing), kHeardRms);
    // Muted: the button's master mute is set and nothing is heard until unmuted (the recording's
    // clock may be a few tens of milliseconds early, so the last of it is left out).
    EXPECT_TRUE(mixerMuted);
    const double muteLatency = SilentAfter(sound, at.mute, at.unmute - 100);
    EXPECT_LE(muteLatency, kPauseLimitMs);
    const double unmuteLatency = HeardAfter(sound, at.unmute, at.switched);
    const std::vector<double> unmuted = Levels(sound, at.unmute + 300, at.switched, kHeardStretchMs);
    ASSERT_GE(unmuted.size(), 2u);
    EXPECT_GT(Quietest(unmuted), kHeardRms);
    // The second programme has no sound: the first one's stops with the switch.
    const double switchLatency = SilentAfter(sound, at.switched, at.end);
    EXPECT_LE(switchLatency, kPauseLimitMs);

    std::printf("sound: playing %.0f..%.0f RMS (%.1f..%.1f dBFS) a second; muted after %.0f ms, the sink says "
                "\"%s\"; heard again %.0f ms after unmute; silent %.0f ms after the switch; longest silence while "
                "the declaration opened %.0f ms\n",
                Quietest(playing), Loudest(playing), Decibels(Quietest(playing)), Decibels(Loudest(playing)),
                muteLatency, sinkWhenMuted.c_str(), unmuteLatency, switchLatency,
                LongestSilence(sound, opening.ShownMs() + 300, at.start));
}

// A frame shown at a moment, as the test sampled it.
struct FrameSample {
    double ms = 0;
    int frame = 0;
};

// How many frames the sound heard at each sample is ahead of the frame shown (behind when
// negative); nothing where no tone is heard. A tone names its frame within the cycle of tones.
// The recording's clock is known to within kClockMarginMs, so of the sound heard at the sample
// and that much before and after, the nearest to the frame shown counts.
std::vector<std::optional<int>> HeardAhead(const Recording& sound, const std::vector<FrameSample>& samples,
                                           const ToneDetector& detector)
{
    std::vector<std::optional<int>> ahead;
    for (const FrameSample& sample : samples) {
        std::optional<int> nearest;
        for (const double ms : {sample.ms, sample.ms - kClockMarginMs, sample.ms + kClockMarginMs}) {
            const auto tone = detector.Detect(sound.Around(ms, detector.Length()));
            if (!tone)
                continue;
            const int frames = FramesAhead(*tone, sample.frame);
            if (!nearest || std::abs(frames) < std::abs(*nearest))
                nearest = frames;
        }
        ahead.push_back(nearest);
    }
    return ahead;
}

// Where each frame's tone begins in the recording, less when the frame was first shown:
// for every frame shown right after its predecessor, in milliseconds.
std::vector<double> SoundMinusPicture(const Recording& sound, const std::vector<FrameSample>& samples,
                                      const ToneDetector& detector)
{
    constexpr double kStepMs = 4;
    std::vector<double> offsets;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].frame != samples[i - 1].frame + 1)
            continue;
        const double shown = (samples[i - 1].ms + samples[i].ms) / 2;
        const auto wanted = static_cast<size_t>(samples[i].frame % kTones);
        for (double ms = shown - kFrameMs; ms < shown + 3 * kFrameMs; ms += kStepMs) {
            if (detector.Detect(sound.Around(ms, detector.Length())) == wanted) {
                offsets.push_back(ms - shown);
                break;
            }
        }
    }
    return offsets;
}

// The first tone heard going from `ms` one way (+1, later) or the other (-1, earlier), up to two
// frames away: the edge of a silence, found to within the recording's clock.
std::optional<size_t> ToneNear(const Recording& sound, const ToneDetector& detector, double ms, int direction)
{
    constexpr double kStepMs = 5;
    for (double away = kStepMs; away <= 2 * kFrameMs; away += kStepMs) {
        if (const auto tone = detector.Detect(sound.Around(ms + direction * away, detector.Length())))
            return tone;
    }
    return std::nullopt;
}

double Mean(std::span<const double> values)
{
    double sum = 0;
    for (const double value : values)
        sum += value;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// A tone that changes with every frame, played by the player for its whole minute while the
// test samples the frame shown: the sound heard at each sample belongs to that frame, within
// one, from start to end. A pause on the way silences it at once and play goes on from there.
TEST_F(SoundThroughTheDevice, AToneAFrameStaysWithItsFramesForAMinute)
{
    CreateDirectoryW(m_dir.File(L"cont").c_str(), nullptr);
    CreateDirectoryW(m_dir.File(L"swf").c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(m_dir.File(L"cont\\b01.inb"), "tones\r\n"));
    ASSERT_TRUE(WriteBytes(m_dir.File(L"swf\\tones.swf"), ToneMovie()));
    // The demo's skin, this test's catalogue.
    CurrentDirectoryScope scope(DemoDirectory());
    ErrorBoxRecorder boxes;
    CTovaliDlg player(PlayerRecord());
    player.SetProgramDirectory(m_dir.Path());
    OpeningOfThePlayer opening(player);
    struct {
        double start = 0, pause = 0, resume = 0, end = 0;
    } at;
    std::vector<FrameSample> samples;
    int pausedOn = -1;
    const auto sample = [&] {
        opening.Tick();
        if (at.start == 0 || at.end != 0)
            return;
        samples.push_back({NowMs(), static_cast<int>(player.GetFlashPlayer()->Control().CurrentFrame())});
        // Stopped short of the last frame, after which the movie would start again.
        if (samples.back().frame >= kToneFrames - 3 || NowMs() - at.start > 75000) {
            at.end = NowMs();
            player.PostMessage(WM_COMMAND, QmDialog::kIdClose);
        }
    };
    Schedule schedule(
        [&] { return opening.Over(); },
        {
            // The sound played on while the declaration held the window's thread; the frames
            // catch up on the player's next tick, so the samples begin a frame later.
            {kFrameMs, [&] { at.start = NowMs(); }},
            {20000,
             [&] {
                 at.pause = NowMs();
                 Click(player, CTovaliDlg::kIdPlay);
                 pausedOn = static_cast<int>(player.GetFlashPlayer()->Control().CurrentFrame());
                 EXPECT_FALSE(player.GetFlashPlayer()->Control().IsPlaying());
             }},
            {21500,
             [&] {
                 at.resume = NowMs();
                 Click(player, CTovaliDlg::kIdPlay);
             }},
        },
        sample);
    EXPECT_EQ(player.DoModal(), 1);
    const Recording sound = Finish(at.end);
    EXPECT_TRUE(boxes.Texts().empty());
    ASSERT_GE(samples.back().frame, kToneFrames - 3) << "the movie did not play to its end in time";

    std::vector<double> frequencies;
    for (int tone = 0; tone < kTones; ++tone)
        frequencies.push_back(ToneOf(tone));
    // 23 ms: tones 100 Hz apart stay apart, and a frame lasts more than three such stretches.
    const ToneDetector detector(frequencies, Recording::kRate, 1024, kHeardRms);

    // The declaration came up over the playing movie and went: the tone went on throughout,
    // however long the window's thread was held meanwhile.
    const double declarationBreak = LongestSilence(sound, opening.ShownMs() + 300, at.start);
    EXPECT_LE(declarationBreak, kBreakLimitMs) << "the declaration took " << at.start - opening.ShownMs() << " ms";

    // The pause: silent at once, and on play the sound goes on from the frame it stopped on.
    const double pauseLatency = SilentAfter(sound, at.pause, at.resume - 100);
    EXPECT_LE(pauseLatency, kPauseLimitMs);
    const auto lastBefore = ToneNear(sound, detector, at.pause + pauseLatency, -1);
    const double resumeLatency = HeardAfter(sound, at.resume, at.resume + 1000);
    const auto firstAfter = ToneNear(sound, detector, at.resume + resumeLatency, 1);
    ASSERT_TRUE(lastBefore && firstAfter) << "no tone heard around the pause";
    // Heard last: the frame shown at the pause; heard first: the frame paused on.
    const auto shownAtPause = std::find_if(samples.rbegin(), samples.rend(),
                                           [&](const FrameSample& s) { return s.ms <= at.pause; });
    ASSERT_NE(shownAtPause, samples.rend());
    EXPECT_LE(std::abs(FramesAhead(*lastBefore, shownAtPause->frame)), kFramesApart) << "the pause cut late";
    EXPECT_LE(std::abs(FramesAhead(*firstAfter, pausedOn)), kFramesApart) << "paused on frame " << pausedOn;
    const int jump = FramesAhead(*firstAfter, static_cast<int>(*lastBefore));

    // Every moment sampled while playing, the sound heard is that of the frame shown. Left out:
    // the pause, and the frame before it, whose sound the pause cut short.
    std::vector<FrameSample> playing;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(playing), [&](const FrameSample& s) {
        return s.ms < at.pause - kFrameMs || s.ms > at.resume + resumeLatency + kFrameMs;
    });
    const std::vector<std::optional<int>> ahead = HeardAhead(sound, playing, detector);
    int worst = 0;
    size_t heard = 0;
    for (size_t i = 0; i < ahead.size(); ++i) {
        if (!ahead[i])
            continue;
        ++heard;
        worst = std::max(worst, std::abs(*ahead[i]));
        EXPECT_LE(std::abs(*ahead[i]), kFramesApart) << "frame " << playing[i].frame << " at "
                                          << playing[i].ms - at.start << " ms heard " << *ahead[i] << " frames off";
    }
    // Heard throughout: only samples on a change of tone may be unclear.
    EXPECT_GE(heard, ahead.size() * 3 / 4);

    const std::vector<double> offsets = SoundMinusPicture(sound, playing, detector);
    ASSERT_GE(offsets.size(), static_cast<size_t>(kToneFrames) * 9 / 10);
    const auto byMagnitude = [](double a, double b) { return std::abs(a) < std::abs(b); };
    const auto largest = std::max_element(offsets.begin(), offsets.end(), byMagnitude);
    const size_t tenth = offsets.size() / 10;
    std::printf("A/V: %zu samples, %zu heard, at most %d frame(s) apart; sound minus picture over %zu frame changes: "
                "largest %+.0f ms, mean %+.0f ms, %+.0f ms in the first tenth and %+.0f ms in the last; pause silent "
                "after %.0f ms, heard again %.0f ms after play, %d frame(s) on; longest break while the declaration "
                "opened %.0f ms\n",
                ahead.size(), heard, worst, offsets.size(), *largest, Mean(offsets), Mean(std::span(offsets).first(tenth)),
                Mean(std::span(offsets).last(tenth)), pauseLatency, resumeLatency, jump, declarationBreak);
}

}
