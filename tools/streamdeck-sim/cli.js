#!/usr/bin/env node
// The Stream Deck simulator: runs a scenario against the plugin, shows the deck in a terminal for
// a person to press, or both (a narrated scenario, then the keys). See docs/streamdeck-sim.md.
// The scenario runner: the platform's steps, with the Lumetra layer's steps and stand-in loaded
// beside them.

import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { conformanceFor } from './lib/conformance/index.js';
import { LumetraSession } from './lib/lumetra/LumetraSession.js';
import { lumetraSteps } from './lib/lumetra/steps.js';
import { REPOSITORY_BUNDLE } from './lib/PluginManifest.js';
import { loadProfile, DEFAULT_DEVICE } from './lib/Profile.js';
import { parseScenario } from './lib/ScenarioParser.js';
import { runSteps } from './lib/ScenarioRunner.js';
import { compileStep } from './lib/steps.js';
import { runInteractive } from './lib/Interactive.js';
import { startWebView } from './web/WebView.js';

const USAGE = `usage: cli.js [--plugin EXE] [--bundle DIR] [--conformance NAME] [--scenario FILE]
              [--profile FILE] [--lumetra-sim EXE] [--collection FILE] [--narrate] [--interactive]
              [--language CODE] [--record FILE]
  --plugin EXE        the plugin's executable (default: what the manifest's CodePath names, a
                      Node.js plugin's code started with node, in the plugin's folder)
  --conformance NAME  judge the plugin's messages also by its own promises: "lumetra" (the exact
                      registration, the canonical wire form, none of the commands it never sends)
  --scenario FILE     run the steps of FILE; exit 0 when every expectation holds, else 1; given
                      again, the next file's steps follow in the same session
  --profile FILE      the device, its keys and dials (JSON); they appear when the plugin registers
  --bundle DIR        the plugin's folder: its manifest gives the plugin's UUID, its actions and
                      how to start it, and places actions on dials; its files make the web page
                      (default: package/com.korvane.lumetra.sdPlugin of this repository)
  --lumetra-sim EXE   the Lumetra stand-in that "lumetra start" starts
  --collection FILE   the stand-in's collection (default: its own)
  --narrate           pace the scenario for a watching person
  --interactive       afterwards, let a person press keys (only when standard input is a terminal);
                      without --scenario the stand-in and the plugin are started first
  --language CODE     the application's language, which the plugin and every inspector are told:
                      de, en (the default), es, fr, ja, ko, zh_CN, zh_TW, or any other code of that
                      form (the plugin speaks English for it)
  --record FILE       write the whole record of messages to FILE at the end`;

// As the application names its languages: "ja", "zh_CN".
const LANGUAGE_CODE = /^[a-z]{2}(_[A-Z]{2})?$/;

function parseCommandLine() {
    const { values } = parseArgs({
        options: {
            plugin: { type: 'string' },
            scenario: { type: 'string', multiple: true },
            profile: { type: 'string' },
            'lumetra-sim': { type: 'string' },
            collection: { type: 'string' },
            bundle: { type: 'string' },
            conformance: { type: 'string' },
            narrate: { type: 'boolean', default: false },
            interactive: { type: 'boolean', default: false },
            record: { type: 'string' },
            language: { type: 'string' },
            help: { type: 'boolean', default: false },
        },
    });
    if (values.help) {
        console.log(USAGE);
        process.exit(0);
    }
    values.scenario ??= [];
    if (values.language !== undefined && !LANGUAGE_CODE.test(values.language)) {
        console.error(`--language: "${values.language}" is not a language code such as ja or zh_CN\n\n${USAGE}`);
        process.exit(2);
    }
    if (values.scenario.length === 0 && !values.interactive) {
        console.error(USAGE);
        process.exit(2);
    }
    return values;
}

const EXTENSIONS = [lumetraSteps];

// Each file's paths are relative to that file. Throws with the file's name on a syntax error.
function loadSteps(options) {
    if (options.scenario.length > 0) {
        return options.scenario.flatMap((file) => {
            try {
                const baseDir = dirname(resolve(file));
                return parseScenario(readFileSync(file, 'utf8')).map((step) => compileStep(step, { baseDir, extensions: EXTENSIONS }));
            } catch (error) {
                throw new Error(`${file}: ${error.message}`);
            }
        });
    }
    const start = options['lumetra-sim'] ? 'lumetra start\nplugin start' : 'plugin start';
    return parseScenario(start).map((step) => compileStep(step, { baseDir: process.cwd(), extensions: EXTENSIONS }));
}

async function main() {
    const options = parseCommandLine();
    const profile = options.profile ? loadProfile(options.profile) : { device: DEFAULT_DEVICE, keys: [], dials: [] };
    const bundleDir = options.bundle ? resolve(options.bundle) : REPOSITORY_BUNDLE;
    let steps;
    let conformance;
    try {
        conformance = conformanceFor(options.conformance);
        steps = loadSteps(options);
    } catch (error) {
        console.error(error.message);
        process.exit(2);
    }
    const session = new LumetraSession({
        pluginExe: options.plugin ? resolve(options.plugin) : null,
        conformance,
        lumetraExe: options['lumetra-sim'] ? resolve(options['lumetra-sim']) : null,
        collection: options.collection ? resolve(options.collection) : null,
        device: profile.device,
        bundleDir,
    });
    if (options.language) session.app.setLanguage(options.language);
    const stop = async (signal) => {
        console.error(`\n${signal}: stopping`);
        await session.finish().catch(() => {});
        process.exit(1);
    };
    process.once('SIGINT', () => stop('SIGINT'));
    process.once('SIGTERM', () => stop('SIGTERM'));

    await session.begin();
    for (const key of profile.keys) session.app.addKey(key);
    for (const dial of profile.dials) session.app.addDial(dial);

    const result = await runSteps(steps, session, { paceMs: options.narrate ? 700 : 0 });
    if (result.ok && options.interactive) {
        if (process.stdin.isTTY) {
            const web = await startWebView(session.app, { bundleDir });
            await runInteractive(session, { webUrl: web.url });
            await web.close();
        } else {
            console.log('\nNo terminal on standard input: the deck does not stay for key presses.');
        }
    }
    const failures = await session.finish();
    for (const failure of failures) console.log(`   ✗ ${failure}`);
    if (options.record) {
        const { writeFileSync } = await import('node:fs');
        writeFileSync(options.record, session.record.entries.map((entry) => JSON.stringify(entry)).join('\n') + '\n');
    }
    if (result.latencies.length > 0) {
        console.log('\nMeasured latencies, from an action to what it brought about:');
        for (const { step, after, ms } of result.latencies) {
            const what = step.line.replace(/^expect /, '').replace(/ (within|during) \d+$/, '');
            console.log(`  ${ms.toFixed(0).padStart(6)} ms  ${after?.line ?? '(start)'}  →  ${what}`);
        }
    }
    const ok = result.ok && failures.length === 0;
    console.log(ok ? '\nPASSED' : '\nFAILED');
    process.exit(ok ? 0 : 1);
}

main().catch((error) => {
    console.error(error.stack ?? String(error));
    process.exit(1);
});
