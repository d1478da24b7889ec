// The C++ plugin and the Node.js SDK peer (bench/peer) doing the same job, driven the same way,
// alternately (ours, peer, ours, peer, ...): launch and registration, 32 keys appearing (16 scene,
// 16 output), then a measured window, on a display with 100 other top-level windows. Needs $DISPLAY.
// Two cases (`--lumetra open|closed|both`):
// - open: mirroring Lumetra's state at 4 Hz while Lumetra changes every 1.5 s;
// - closed: once the keys mirror Lumetra, Lumetra quits; when every key is dark and 2 s have
//   passed, the window is Lumetra closed throughout, most of a plugin's day.
// CPU is each thread's exact time on a CPU (a thread that ends within the window takes its time
// with it: `threadsEnded` counts them), with the clock-tick figures of /proc/<pid>/stat beside it.
// `--peers sdk,bare` adds, after each peer run, the bare peer: the same SDK plugin reading no
// window at all (LUMETRA_PEER_BARE=1, the same setState at the same pace), for the frames' own
// CPU; its keys do not follow Lumetra, so it has no change latencies.
// `--wine BUILD`, inside tests/windows/run-under-wine.sh: ours is the Windows build of that
// windows-cross build folder under Wine, with the stand-in's Windows face; the peers stay native.
// Its CPU is its own process's; the Wine server's CPU over the same window (`wineserverCpuSeconds`)
// is beside it, as part of that is the plugin's calls into Wine.
//
// node bench/driver/side-by-side.js --bin build-perf/bin [--pairs 3] [--seconds 60] [--peers sdk[,bare]]
//     [--lumetra open|closed|both (default)] [--wine BUILD] [--out FILE]
// Each pair runs the open case (ours and the peers), then the closed case. Prints one JSON object
// per run as it ends, then writes all of them to FILE.

import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { runtimeBetween, threadRuntimes, treeCost, wineserverOf } from './procfs.js';
import { Rig, percentile, sleep, startClutter } from './Rig.js';
import { winePlugin } from './wine.js';

const here = dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
    options: {
        bin: { type: 'string' },
        pairs: { type: 'string', default: '3' },
        seconds: { type: 'string', default: '60' },
        windows: { type: 'string', default: '100' },
        peers: { type: 'string', default: 'sdk' },
        lumetra: { type: 'string', default: 'both' },
        wine: { type: 'string' },
        out: { type: 'string' },
    },
});
const bin = resolve(options.bin);
// The peer reaches the desktop through the helper of this build.
process.env.LUMETRA_WINDOW_HELPER = join(bin, 'lumetra-window-helper');
const windowMs = Number(options.seconds) * 1000;
const CHANGE_EVERY_MS = 1500;
const CLOSED_SETTLE_MS = 2000;
const KEYS_PER_KIND = 16;

const scenes = Array.from({ length: KEYS_PER_KIND }, (_, i) => `Scene ${i + 1}`);
const outputs = Array.from({ length: KEYS_PER_KIND }, (_, i) => `Output ${String.fromCharCode(65 + i)}`);
const collection = {
    scenes,
    current_scene: scenes[0],
    hotkeys: [{ name: 'Mute Mic' }],
    outputs: outputs.map((name, i) => ({ name, enabled: i % 2 === 0 })),
};

const windowsBuild = options.wine && resolve(options.wine);
const contestants = {
    // Ours is held to its byte-exact wire form as well; the peer to the platform's rules only.
    ours: windowsBuild
        ? {
            command: (folder) => winePlugin(join(windowsBuild, 'bundle/com.korvane.lumetra.sdPlugin'), folder),
            prefixArgs: [],
            conformance: 'lumetra',
            lumetra: join(windowsBuild, 'bin/lumetra-sim-wine'),
        }
        : { command: join(bin, 'lumetra-plugin'), prefixArgs: [], conformance: 'lumetra' },
    peer: { command: process.execPath, prefixArgs: [join(here, '../peer/plugin.js')] },
    bare: { command: process.execPath, prefixArgs: [join(here, '../peer/plugin.js')], env: { LUMETRA_PEER_BARE: '1' } },
};
const peerRuns = options.peers.split(',').map((peer) => ({ sdk: 'peer', bare: 'bare' })[peer]);
if (peerRuns.includes(undefined)) throw new Error(`--peers takes sdk and bare, not ${options.peers}`);
// Whether the contestant's keys follow Lumetra (the bare peer's stay at 0).
const follows = (name) => name !== 'bare';
const cases = { open: ['open'], closed: ['closed'], both: ['open', 'closed'] }[options.lumetra];
if (!cases) throw new Error(`--lumetra takes open, closed or both, not ${options.lumetra}`);

// Lumetra's changes in turn: a scene switch, whose key must go to 1, then an output toggled,
// whose key must follow.
function* changes() {
    for (let step = 1; ; step += 1) {
        if (step % 2) {
            const scene = scenes[step % scenes.length];
            yield { command: { cmd: 'switch_scene', name: scene }, key: `scene${step % scenes.length}`, state: 1 };
        } else {
            const index = (step / 2) % outputs.length;
            yield { command: { cmd: 'set_output', name: outputs[index] }, key: `output${index}`, toggle: true };
        }
    }
}

async function measure(name, lumetra) {
    const contestant = contestants[name];
    const lumetraExe = contestant.lumetra ?? join(bin, 'lumetra-sim');
    const rig = new Rig({ lumetraExe, collection, conformance: contestant.conformance });
    await rig.begin();
    Object.assign(rig.env, contestant.env ?? {});
    const outputStates = outputs.map((_, i) => i % 2 === 0);
    for (let i = 0; i < KEYS_PER_KIND; i += 1) {
        rig.addKey({ id: `scene${i}`, kind: 'scene', name: scenes[i] });
        rig.addKey({ id: `output${i}`, kind: 'output', name: outputs[i] });
    }
    const mirrored = new Set();
    const noteSetState = (key, event) => {
        if (event === 'setState') mirrored.add(key);
    };
    rig.app.on('change', noteSetState);
    const command = typeof contestant.command === 'function' ? contestant.command(rig.tempFolder) : contestant.command;
    const plugin = rig.launch(command, contestant.prefixArgs);
    await rig.app.waitForRegistration(30000);
    const registrationMs = rig.app.registeredAt - rig.spawnedAt;

    // Ready once every key shows its title and Lumetra's state.
    const keys = [...rig.app.keys.values()];
    const expectedState = (key) => (key.kind === 'scene'
        ? Number(key.objectName() === scenes[0])
        : Number(outputStates[outputs.indexOf(key.objectName())]));
    const readyAt = await rig.waitFor(
        () => keys.every((key) => key.title !== '' && (!follows(name) || key.state === expectedState(key)) && mirrored.has(key)),
        30000, 'all 32 keys titled and mirrored');
    rig.app.off('change', noteSetState);
    if (lumetra === 'closed') {
        await rig.stopLumetra();
        await rig.waitFor(() => keys.every((key) => key.state === 0), 30000, 'all 32 keys dark once Lumetra quit');
        await sleep(CLOSED_SETTLE_MS);
    } else {
        await sleep(1000);
    }

    let setStates = 0;
    const countSetState = (_key, event) => {
        if (event === 'setState') setStates += 1;
    };
    rig.app.on('change', countSetState);
    const wineserver = contestant.lumetra ? wineserverOf(process.env.WINEPREFIX) : null;
    const wineserverBefore = wineserver && threadRuntimes(wineserver);
    const before = treeCost(plugin.child.pid);
    const start = rig.now();
    const latencies = [];
    const sequence = changes();
    while (lumetra === 'open' && rig.now() - start < windowMs - CHANGE_EVERY_MS) {
        const change = sequence.next().value;
        const key = rig.app.key(change.key);
        let expected = change.state;
        if (change.toggle) {
            const index = Number(change.key.slice('output'.length));
            outputStates[index] = !outputStates[index];
            change.command.enabled = outputStates[index];
            expected = Number(outputStates[index]);
        }
        await rig.lumetraCommand(change.command);
        const changedAt = rig.now();
        if (!follows(name)) {
            await sleep(CHANGE_EVERY_MS);
            continue;
        }
        await rig.waitFor(() => key.state === expected, 5000, `${change.key} state ${expected}`);
        latencies.push(key.changedAt.state - changedAt);
        await sleep(Math.max(0, changedAt + CHANGE_EVERY_MS - rig.now()));
    }
    await sleep(Math.max(0, start + windowMs - rig.now()));
    const elapsedMs = rig.now() - start;
    const after = treeCost(plugin.child.pid);
    const wineserverSeconds = wineserver && runtimeBetween({ runtimes: wineserverBefore }, { runtimes: threadRuntimes(wineserver) }).seconds;
    rig.app.off('change', countSetState);

    const runtime = runtimeBetween(before, after);
    const exit = await rig.end({ kill: name !== 'ours' });
    return {
        plugin: name,
        lumetra,
        ...(wineserver ? { wine: true, wineserverCpuSeconds: wineserverSeconds } : {}),
        registrationMs,
        keysReadyMs: readyAt - rig.app.registeredAt,
        peakRssKb: after.peakKb,
        finalRssKb: after.rssKb,
        threads: after.threads,
        // Exact: every thread's time on a CPU. The clock-tick figures beside it are what `top`
        // and `ps` show; they sample, and a plugin that wakes for a fraction of a millisecond a few
        // times a second is over- or under-charged by whole ticks of 10 ms.
        cpuSeconds: runtime.seconds,
        cpuSecondsByThreadName: runtime.byThread,
        threadsEnded: runtime.threadsEnded,
        cpuPercent: (100 * runtime.seconds) / (elapsedMs / 1000),
        tickCpuSeconds: after.cpuSeconds - before.cpuSeconds,
        tickSystemCpuSeconds: after.systemSeconds - before.systemSeconds,
        processes: after.processes.map((process, i) => ({
            ...process,
            tickCpuSeconds: process.cpuSeconds - (before.processes[i]?.cpuSeconds ?? 0),
        })),
        setStatePerSecond: setStates / (elapsedMs / 1000),
        changeLatencyMs: latencies.length === 0 ? null
            : { samples: latencies.length, p50: percentile(latencies, 50), p99: percentile(latencies, 99), max: Math.max(...latencies) },
        exit,
        problems: rig.app.problems,
    };
}

const clutter = await startClutter(join(bin, 'desktop-clutter'), Number(options.windows));
const results = [];
try {
    for (let pair = 1; pair <= Number(options.pairs); pair += 1) {
        for (const lumetra of cases) {
            for (const name of ['ours', ...peerRuns]) {
                const result = { pair, ...(await measure(name, lumetra)) };
                results.push(result);
                console.log(JSON.stringify(result));
            }
        }
    }
} finally {
    clutter.stdin.end();
}
if (options.out) writeFileSync(options.out, JSON.stringify(results, null, 2));
const oursExits = results.filter((r) => r.plugin === 'ours' && r.exit?.code !== 0);
const oursFaults = results.filter((r) => r.plugin === 'ours' && r.problems.length > 0);
if (oursFaults.length > 0) {
    console.error(`our plugin broke its wire contract: ${JSON.stringify(oursFaults.map((r) => r.problems))}`);
    process.exit(1);
}
if (oursExits.length > 0) {
    console.error(`our plugin did not end with 0 after its connection closed: ${JSON.stringify(oursExits.map((r) => r.exit))}`);
    process.exit(1);
}
