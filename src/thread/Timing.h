#pragma once
// Every interval and bound of the plugin's timers and threads in one place: the program runs with
// these, and tests change them where a test needs another.

#include <chrono>

struct Timing {
    using ms = std::chrono::milliseconds;

    // How often the reader is asked to look at Lumetra's window; a key is sent what changed for it.
    ms sweep{250};
    // The sweep's pace while the desktop watcher vouches for Lumetra's window, or, while Lumetra is
    // closed, for the whole desktop: their changes bring a look at once, and the sweep is only the
    // safety scan for what no report names (a change of order between two Lumetra windows, say).
    ms quietSweep{5000};
    // A press shows its state before Lumetra has acted on it: the title is read again this long
    // after at the latest, to set the key right if Lumetra never does.
    ms pressCheck{1000};
    // Every scene and output key is sent its state this often all the same.
    ms stateRefresh{30000};
    // How long an output key or dial waits for the second press that turns its output off.
    ms confirmWindow{2000};
    // One second of the time on air.
    ms airSecond{1000};
    // How long an output key that only shows says so after a press.
    ms showOnlyNotice{1000};
    // How often an open inspector's list is asked for again.
    ms inspectorRefresh{2000};
    // A full look at the desktop at least this often, so that a second Lumetra window that comes
    // before the remembered one in the desktop's order is found.
    ms fullScan{5000};
    // A dial turn's list older than this is asked for again after the turn.
    ms dialListAge{2000};

    // A press (key, dial push or tap, hotkey release) that Lumetra has not taken this long after
    // it was made alerts, and is never handed over later.
    ms pressBound{3000};
    // A press's script still in place this long after Lumetra's window took it (never past the
    // press's bound) was not run: scripting is off in Lumetra. The press alerts and its file goes.
    ms scriptTaken{1000};
    // When the link ends, the releases of hotkeys still held get this long to reach Lumetra: the
    // process must still end within a second or two.
    ms endRelease{400};
    // How long a hand-over of an object-list script may wait for Lumetra's window.
    ms listHandOver{2000};
    // A refresh that only keeps the lists fresh waits at most this long for Lumetra's window, and
    // none is handed over while the last hand-over took longer: a press made meanwhile would wait
    // behind it and might miss its bound.
    ms backgroundHandOver{500};
    // How often the answer of an object-list script is looked for, and for how long.
    ms answerPoll{5};
    // A Lumetra busy with a large collection may take seconds to run a script.
    ms answerWait{5000};
    // An answer file of an exchange given up is still looked for this long (and removed when it
    // comes); older files of ours in the temporary folder are left over from earlier runs.
    ms leftoverAge{60000};
    // While keys are shown, Lumetra's lists are asked for again this often, so that a press is
    // judged on names Lumetra has now.
    ms listRefresh{5000};

    // At the end of the process, what is still queued for standard output and for the log gets
    // this long to go out: a host that does not read standard output, or a disk that hangs, must
    // not keep the process from ending.
    ms echoFlush{300};
    ms logFlush{500};
    // How long the end of the link may wait for a hand-over still under way.
    ms stopBound{500};
};
