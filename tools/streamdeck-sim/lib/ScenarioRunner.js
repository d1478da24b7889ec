// Runs compiled steps in order and reports each one; stops at the first failure and shows the
// recent record. Returns whether every step held, and the latencies the expectations measured.

import { setTimeout as sleep } from 'node:timers/promises';

const RECORD_LINES_ON_FAILURE = 40;

export async function runSteps(steps, session, { out = console.log, paceMs = 0 } = {}) {
    const latencies = [];
    let lastAction = null;
    for (const step of steps) {
        try {
            if (step.kind === 'say') {
                out(`\n== ${step.text}`);
                if (paceMs) await sleep(paceMs);
            } else if (step.kind === 'show') {
                out(await step.run(session));
            } else if (step.kind === 'expect') {
                const result = await step.run(session);
                if (!result.ok) {
                    out(`   ✗ ${step.line}\n     line ${step.number}: ${result.detail}`);
                    showRecord(session, out);
                    return { ok: false, latencies };
                }
                const latency = result.latencyMs === undefined ? '' : `   [${result.latencyMs.toFixed(0)} ms]`;
                if (result.latencyMs !== undefined) latencies.push({ step, after: lastAction, ms: result.latencyMs });
                out(`   ✓ ${step.line}${latency}`);
            } else {
                // A watching person gets a moment before each action; afterwards the clock runs.
                if (paceMs && step.kind === 'action') await sleep(paceMs);
                out(`   ${step.line}`);
                if (step.kind === 'action') {
                    session.markAction();
                    lastAction = step;
                }
                await step.run(session);
            }
        } catch (error) {
            out(`   ✗ ${step.line}\n     line ${step.number}: ${error.message}`);
            showRecord(session, out);
            return { ok: false, latencies };
        }
    }
    return { ok: true, latencies };
}

export function showRecord(session, out) {
    out(`\n-- the last ${RECORD_LINES_ON_FAILURE} entries of the record:`);
    for (const line of session.record.recent(RECORD_LINES_ON_FAILURE)) out(line);
    const plugin = session.app.plugin;
    if (plugin) {
        out(`-- plugin: ${plugin.describeExit()}, ${plugin.stdoutLines} line(s) on standard output`);
        if (plugin.stderr) out(`-- plugin's standard error:\n${plugin.stderr}`);
    }
}
