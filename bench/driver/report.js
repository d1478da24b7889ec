// The table of `make bench`: reads the JSON that the benchmarks and drivers wrote into one folder
// and prints Markdown: the side-by-side figures pair by pair with their ratios and medians, with
// Lumetra open and closed, the goals, how fast the keys light once Lumetra appears, our latencies,
// a busy or hung Lumetra, the window scan and the hot paths.
// node bench/driver/report.js FOLDER

import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { median } from './Rig.js';

const folder = process.argv[2];
const read = (name) => (existsSync(join(folder, name)) ? JSON.parse(readFileSync(join(folder, name), 'utf8')) : null);
const fixed = (value, digits = 1) => (Number.isFinite(value) ? value.toFixed(digits) : '–');
const lines = [];

// Each run of side-by-side.js is of one case: Lumetra open or closed (runs from before the closed
// case carry no case and were open).
const caseOf = (run) => run.lumetra ?? 'open';
const CASES = { open: 'Lumetra open', closed: 'Lumetra closed' };
const goalText = (goal) => (goal === null ? '' : `≤ 1/${Math.round(1 / goal)} (${fixed(goal, 3)})`);
const metText = (goal, ratio) => (goal === null ? '' : ratio <= goal ? 'yes' : 'no');

// One row: ours against `other` pair by pair, the median ratio and the goal.
function ratioRow(runs, pairs, other, value, digits, goal) {
    const ratios = [];
    const cells = pairs.map((pair) => {
        const ours = runs.find((run) => run.pair === pair && run.plugin === 'ours');
        const theirs = runs.find((run) => run.pair === pair && run.plugin === other);
        if (!ours || !theirs) return '–';
        const ratio = value(ours) / value(theirs);
        ratios.push(ratio);
        return `${fixed(value(ours), digits)} / ${fixed(value(theirs), digits)} = ${fixed(ratio, 3)}`;
    });
    const middle = median(ratios);
    return `${cells.join(' | ')} | ${fixed(middle, 3)} | ${goalText(goal)} | ${metText(goal, middle)} |`;
}

function sideBySide(runs, lumetra, ourBuild) {
    const pairs = [...new Set(runs.map((run) => run.pair))];
    const open = lumetra === 'open';
    // [name, value, digits, goal against the SDK peer, goal against the bare peer (null: no row)]
    const metrics = [
        ['start to registration (ms)', (run) => run.registrationMs, 1, 1 / 20, undefined],
        ['peak RSS (MiB)', (run) => run.peakRssKb / 1024, 1, 1 / 12, undefined],
        ['final RSS (MiB)', (run) => run.finalRssKb / 1024, 1, null, undefined],
        ['CPU over the window (% of one core)', (run) => run.cpuPercent, 3, 1 / 20, 1 / 10],
        ['setState per second', (run) => run.setStatePerSecond, 1, null, null],
    ];
    if (open) metrics.push(['Lumetra change to key state, p99 (ms)', (run) => run.changeLatencyMs.p99, 0, null, undefined]);
    lines.push(`### Side by side: ours${ourBuild} and the Node.js SDK peer, ${CASES[lumetra]}`, '');
    lines.push(`| figure | ${pairs.map((p) => `pair ${p}: ours / peer = ratio`).join(' | ')} | median ratio | goal | met |`);
    lines.push(`|---|${pairs.map(() => '---').join('|')}|---|---|---|`);
    // The goals are the native build's; under Wine the figures are for information.
    const judged = (goal) => (ourBuild === '' ? goal : null);
    for (const [name, value, digits, goal] of metrics) lines.push(`| ${name} | ${ratioRow(runs, pairs, 'peer', value, digits, judged(goal))}`);
    // The bare peer (side-by-side.js --peers sdk,bare): the SDK's frames alone, no window read.
    if (runs.some((run) => run.plugin === 'bare')) {
        for (const [name, value, digits, , bareGoal] of metrics.filter((metric) => metric[4] !== undefined)) {
            lines.push(`| ${name}, ours / bare peer (no window read) | ${ratioRow(runs, pairs, 'bare', value, digits, judged(bareGoal))}`);
        }
    }
    const peerSplit = runs.filter((run) => run.plugin === 'peer').map((run) => run.processes.map((p) => `${p.name} ${fixed(p.tickCpuSeconds, 2)} s CPU in clock ticks, ${fixed(p.peakKb / 1024, 1)} MiB peak`).join('; '));
    const ours = runs.filter((run) => run.plugin === 'ours');
    lines.push('', 'CPU is the exact time of every thread on a CPU (/proc/PID/task/TID/schedstat); threads that ended within the window, not counted: '
        + `${runs.map((run) => run.threadsEnded).join(', ')} (ours, peer, bare in turn).`);
    lines.push(`Peer processes per run (node, then the native window helper): ${peerSplit.join(' | ')}.`);
    // Under Wine, the Wine server's CPU over the window: the plugin's calls into Wine are part of it.
    const wineserver = (run) => (run.wine ? `, the Wine server ${fixed(run.wineserverCpuSeconds, 3)} s (not all of it ours)` : '');
    lines.push(`Ours: ${ours.map((run) => `${fixed(run.cpuSeconds, 3)} s CPU (in clock ticks ${fixed(run.tickCpuSeconds, 2)} s, ${fixed(run.tickSystemCpuSeconds, 2)} s system)${wineserver(run)}, ${run.threads} threads, exit ${run.exit?.code}`).join(' | ')}.`);
    if (open) {
        lines.push(`Lumetra change to key state, p50 (ms), ours / peer: ${pairs.map((pair) => runs.filter((run) => run.pair === pair && run.plugin !== 'bare').map((run) => fixed(run.changeLatencyMs.p50, 0)).join(' / ')).join(' | ')}; ${ours[0].changeLatencyMs.samples} changes per run.`);
    }
    lines.push('');
}

// Natively, and the Windows build under Wine for information (side-by-side.js --wine).
const BUILDS = [['side-by-side.json', ''], ['side-by-side-wine.json', ' (the Windows build under Wine)']];
const runs = read('side-by-side.json');
const glance = [];
for (const [file, ourBuild] of BUILDS) {
    const buildRuns = read(file);
    if (!buildRuns) continue;
    for (const lumetra of Object.keys(CASES)) {
        const caseRuns = buildRuns.filter((run) => caseOf(run) === lumetra);
        if (caseRuns.length === 0) continue;
        sideBySide(caseRuns, lumetra, ourBuild);
        const medianCpu = (plugin) => median(caseRuns.filter((run) => run.plugin === plugin).map((run) => run.cpuPercent));
        glance.push({ title: `${CASES[lumetra]}${ourBuild}`, ours: medianCpu('ours'), peer: medianCpu('peer'), bare: medianCpu('bare'), judged: ourBuild === '' });
    }
}
// Every case at a glance: the medians of each contestant's CPU and our ratio to each peer.
if (glance.length > 0) {
    lines.push('### CPU with Lumetra open and closed (median of the runs, % of one core)', '');
    lines.push("| | ours | SDK peer | ours / SDK peer | bare peer | ours / bare peer | ≤ 1/20 of the SDK peer's |", '|---|---|---|---|---|---|---|');
    for (const { title, ours, peer, bare, judged } of glance) {
        const ratio = (theirs) => (Number.isFinite(theirs) ? `${fixed(ours / theirs, 3)} (1/${fixed(theirs / ours, 1)})` : '–');
        lines.push(`| ${title} | ${fixed(ours, 3)} | ${fixed(peer, 3)} | ${ratio(peer)} | ${fixed(bare, 3)} | ${ratio(bare)} | ${judged ? metText(1 / 20, ours / peer) : 'for information'} |`);
    }
    lines.push('');
}

// How fast the keys light once Lumetra is there (lumetra-appears.js), natively and under Wine.
for (const [file, where, goalMs] of [['lumetra-appears.json', 'natively', 50], ['lumetra-appears-wine.json', 'the Windows build under Wine', 250]]) {
    const appears = read(file);
    if (!appears) continue;
    const figures = appears.summary;
    const row = (name, f, goal) => `| ${name} | ${f.samples} | ${fixed(f.p50, 1)} | ${fixed(f.p99, 1)} | ${fixed(f.max, 1)} | ${goal ? `p99 ≤ ${goalMs} ms: ${f.p99 <= goalMs ? 'met' : 'missed'}` : ''} |`;
    lines.push(`### Lumetra appearing to its keys lit, ${where}`, '', '| latency | samples | p50 (ms) | p99 (ms) | max (ms) | goal |', '|---|---|---|---|---|---|');
    lines.push(row("Lumetra's window made to the first key lit", figures.appearsFirstLitMs, true));
    lines.push(row('... to every key right', figures.appearsAllRightMs, false));
    lines.push(row('a title gaining the marker to the first key lit', figures.markerFirstLitMs, true));
    lines.push(row('... to every key right', figures.markerAllRightMs, false));
    lines.push('', `The probe's clock against the driver's: within ${fixed(appears.clockTripMs / 2, 2)} ms. Load average ${appears.load.map((n) => fixed(n, 2)).join(' ')} at the end.`, '');
}

const latencies = read('latencies.json');
if (latencies) {
    lines.push('### Our latencies', '', '| latency | samples | p50 (ms) | p99 (ms) | max (ms) | goal |', '|---|---|---|---|---|---|');
    const row = (name, figures, goal) => lines.push(`| ${name} | ${figures.samples} | ${fixed(figures.p50, 1)} | ${fixed(figures.p99, 1)} | ${fixed(figures.max, 1)} | ${goal} |`);
    row('key down to script taken by Lumetra', latencies.keyDownToScriptTakenMs, '');
    row('inspector open to "options"', latencies.inspectorOpenToOptionsMs, '≤ 20 ms');
    if (latencies.dialTurnToStripMs) {
        const met = latencies.dialTurnToStripMs.p99 <= 50 ? 'met' : 'missed';
        row('dial turned one tick to its strip naming the next scene', latencies.dialTurnToStripMs, `p99 ≤ 50 ms: ${met}`);
    }
    if (runs) {
        const ours = runs.filter((run) => run.plugin === 'ours' && run.changeLatencyMs);
        const p99 = Math.max(...ours.map((run) => run.changeLatencyMs.p99));
        const samples = ours.reduce((sum, run) => sum + run.changeLatencyMs.samples, 0);
        const met = p99 <= 25 ? 'met' : 'missed';
        lines.push(`| change in Lumetra to the key's state (worst p99 of the runs) | ${samples} | ${fixed(median(ours.map((run) => run.changeLatencyMs.p50)), 1)} | ${fixed(p99, 1)} | ${fixed(Math.max(...ours.map((run) => run.changeLatencyMs.max)), 1)} | p99 ≤ 25 ms: ${met} |`);
    }
    lines.push('');
}

// A busy or hung Lumetra (busy-lumetra.js): this build, and beside it, when the folder has it,
// the same run against an older build (busy-lumetra-before.json).
const busy = read('busy-lumetra.json');
if (busy) {
    const before = read('busy-lumetra-before.json');
    const worst = (figures) => (figures.samples ? `${fixed(figures.p50, 1)} / ${fixed(figures.max, 1)}` : '–');
    const list = (values) => (values.length ? values.join(', ') : '–');
    const rows = [
        ['page of 32 keys: willAppear to setTitle, p50 / max (ms)', (r) => worst(r.summary.titleMs), '≤ 50 ms each', (r) => r.summary.titleMs.max <= 50],
        ['page: the deck sending its 32 willAppear (it reads no answer meanwhile), p50 / max (ms)', (r) => worst(r.summary.pageSentMs ?? { samples: 0 }), '', null],
        ["page: the deck's last willAppear to the last setTitle, p50 / max (ms)", (r) => worst(r.summary.lastTitleAfterPageMs ?? { samples: 0 }), '', null],
        ['page: willAppear to the first setState, scene and output keys, p50 / max (ms)', (r) => worst(r.summary.stateMs), '≤ 300 ms each', (r) => r.summary.stateMs.max <= 300],
        ['page: object-list scripts Lumetra was handed, per run', (r) => list(r.summary.exchanges), '≤ 2', (r) => r.summary.exchanges.length > 0 && Math.max(...r.summary.exchanges) <= 2],
        ['press right after the page: keyDown to the script taken by Lumetra, p50 / max (ms)', (r) => worst(r.summary.handOverMs), `≤ ${2 * busy.slowMs + 50} ms`, (r) => r.summary.handOverMs.max <= 2 * busy.slowMs + 50],
        ['hung Lumetra, 5 presses 100 ms apart: keyDown to showAlert, p50 / max (ms)', (r) => worst(r.summary.alertMs), '≤ 3500 ms each', (r) => r.summary.alertMs.max <= 3500],
        ['hung Lumetra: a key appearing after those presses, willAppear to setTitle, p50 / max (ms)', (r) => worst(r.summary.lateTitleMs), '', null],
        ['hung Lumetra: given-up presses that reached Lumetra once it answered again, per run', (r) => list(r.summary.lateSwitches), '0', (r) => r.summary.lateSwitches.every((n) => n === 0)],
    ];
    const runsText = (r) => `${r.page.length} page, ${r.press.length} press, ${r.hung.length} hung runs`;
    lines.push(`### A busy (\`slow_ms\` ${busy.slowMs}) or hung Lumetra`, '');
    lines.push(before ? '| figure | this build | met | before | goal |' : '| figure | this build | met | goal |');
    lines.push(before ? '|---|---|---|---|---|' : '|---|---|---|---|');
    for (const [name, value, goal, met] of rows) {
        const metText = met === null ? '' : met(busy) ? 'yes' : '**no**';
        lines.push(before ? `| ${name} | ${value(busy)} | ${metText} | ${value(before)} | ${goal} |` : `| ${name} | ${value(busy)} | ${metText} | ${goal} |`);
    }
    lines.push('', `This build: ${runsText(busy)}, load average ${busy.load.map((n) => fixed(n, 2)).join(' ')} at the end.${before ? ` Before: ${before.bin}, ${runsText(before)}, load average ${before.load.map((n) => fixed(n, 2)).join(' ')}.` : ''}`, '');
}

for (const [file, title] of [['window_scan.json', 'Window scan (100 other windows)'], ['hot_paths.json', 'Hot paths']]) {
    const benchmark = read(file);
    if (!benchmark) continue;
    lines.push(`### ${title}`, '', '| benchmark | real time | CPU time |', '|---|---|---|');
    for (const entry of benchmark.benchmarks) {
        if (entry.run_type === 'aggregate' && entry.aggregate_name !== 'median') continue;
        lines.push(`| ${entry.name} | ${fixed(entry.real_time, 1)} ${entry.time_unit} | ${fixed(entry.cpu_time, 1)} ${entry.time_unit} |`);
    }
    lines.push('');
}
console.log(lines.join('\n'));
