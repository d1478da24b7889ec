// Turns the lines of a scenario into steps. Each step is an action (it changes something and marks
// the moment from which latencies are measured), an expectation (it waits with a bound, or checks
// that something holds for a while), a pause, a narration line or a picture of the deck.
// These are the platform's steps; a layer adds its own (`extensions`: { verbs, expectations }).

import { setTimeout as sleep } from 'node:timers/promises';

import { matches, equal } from './patterns.js';
import { ScenarioSyntaxError } from './ScenarioParser.js';
import { renderDeck } from './DeckView.js';
import { DEVICES } from './Profile.js';
import { eventually, throughout } from './waiting.js';

// Bounds for a loaded two-core machine, possibly under ThreadSanitizer.
export const DEFAULT_BOUND_MS = 5000;
const PRESS_HOLD_MS = 80;
// Words after "dial" that make it a press step rather than the placing of an action on a dial.
const DIAL_PRESS_WORDS = ['down', 'up'];

class Args {
    constructor(tokens) {
        this.tokens = tokens;
        this.at = 0;
    }

    peek() {
        return this.tokens[this.at];
    }

    word(what = 'a word') {
        const token = this.tokens[this.at];
        if (!token || token.json) throw new ScenarioSyntaxError(`expected ${what}${token ? `, found ${token.text}` : ''}`);
        this.at += 1;
        return token.value;
    }

    optionalWord(...choices) {
        const token = this.peek();
        if (token && !token.json && choices.includes(token.value)) {
            this.at += 1;
            return token.value;
        }
        return null;
    }

    json(what = 'a JSON value') {
        const token = this.tokens[this.at];
        if (!token?.json) throw new ScenarioSyntaxError(`expected ${what}${token ? `, found ${token.text}` : ''}`);
        this.at += 1;
        return token.value;
    }

    string(what = 'a JSON string') {
        const value = this.json(what);
        if (typeof value !== 'string') throw new ScenarioSyntaxError(`expected ${what}`);
        return value;
    }

    integer(what = 'a whole number') {
        const text = this.word(what);
        if (!/^-?\d+$/.test(text)) throw new ScenarioSyntaxError(`expected ${what}, found ${text}`);
        return Number(text);
    }

    // "within MS" (the default, with a generous bound) or, where allowed, "during MS".
    timing({ during = false, defaultMode = 'within' } = {}) {
        const mode = this.optionalWord('within', ...(during ? ['during'] : []));
        if (mode === null) {
            if (defaultMode === 'during') throw new ScenarioSyntaxError('expected "during MS"');
            return { mode: 'within', ms: DEFAULT_BOUND_MS };
        }
        return { mode, ms: this.integer('milliseconds') };
    }

    done() {
        const token = this.peek();
        if (token) throw new ScenarioSyntaxError(`unexpected ${token.text}`);
    }
}

export const action = (run) => ({ kind: 'action', run });

// "in multi-action [desired N]" after a key's name: the key event comes from a multi-action step.
function multiActionPart(args) {
    if (!args.optionalWord('in')) return null;
    const what = args.word('"multi-action"');
    if (what !== 'multi-action') throw new ScenarioSyntaxError(`expected "multi-action" after "in", found ${what}`);
    if (!args.optionalWord('desired')) return {};
    const desiredState = args.integer('the desired state');
    if (desiredState !== 0 && desiredState !== 1) throw new ScenarioSyntaxError(`a desired state is 0 or 1, not ${desiredState}`);
    return { desiredState };
}

const VERBS = {
    say: (args, context, step) => ({ kind: 'say', text: step.rest }),

    show: () => ({ kind: 'show', run: async (session) => renderDeck(session.app) }),

    wait: (args) => {
        const ms = args.integer('milliseconds');
        return { kind: 'wait', run: () => sleep(ms) };
    },

    plugin: (args) => {
        const verb = args.word('"start", "run" or "close"');
        if (verb === 'start') return action((session) => session.startPlugin());
        if (verb === 'close') return action(async (session) => session.app.closePlugin());
        if (verb === 'run') {
            const commandLine = args.json('the command line as a JSON array of strings');
            if (!Array.isArray(commandLine) || !commandLine.every((item) => typeof item === 'string')) {
                throw new ScenarioSyntaxError('the command line must be a JSON array of strings');
            }
            return action(async (session) => session.runPlugin(commandLine));
        }
        throw new ScenarioSyntaxError(`unknown plugin step "${verb}"`);
    },

    key: (args) => {
        const id = args.word('a key name');
        const kind = args.word('scene, hotkey, output or an action identifier');
        const wanted = { id, kind };
        if (args.peek()?.json) wanted.name = args.string('the object name');
        if (args.optionalWord('at')) {
            const place = /^(\d+),(\d+)$/.exec(args.word('COLUMN,ROW'));
            if (!place) throw new ScenarioSyntaxError('expected COLUMN,ROW after "at"');
            wanted.column = Number(place[1]);
            wanted.row = Number(place[2]);
        }
        return action(async (session) => session.app.addKey(wanted));
    },

    // "device plus": the plugin hears of a Stream Deck + (8 keys, 4 dials); before "plugin start".
    device: (args) => {
        const name = args.word(Object.keys(DEVICES).join(' or '));
        if (!DEVICES[name]) throw new ScenarioSyntaxError(`no device "${name}" (${Object.keys(DEVICES).join(', ')})`);
        return action(async (session) => session.app.setDevice(DEVICES[name]));
    },

    // "language ja": the application's language the plugin hears of; before "plugin start".
    language: (args) => {
        const code = args.word('a language code such as ja or zh_CN');
        return action(async (session) => session.app.setLanguage(code));
    },

    // "dial ID KIND ["NAME"] [at COLUMN]" places an action on a dial; "dial down ID" and
    // "dial up ID" press and release one.
    dial: (args) => {
        const first = args.word('a dial name, "down" or "up"');
        if (DIAL_PRESS_WORDS.includes(first)) {
            const id = args.word('a dial name');
            return action(async (session) => {
                const dial = session.app.dial(id);
                if (first === 'down') session.app.dialDown(dial);
                else session.app.dialUp(dial);
            });
        }
        const wanted = { id: first, kind: args.word('scene, hotkey, output or an action identifier') };
        if (args.peek()?.json) wanted.name = args.string('the object name');
        if (args.optionalWord('at')) wanted.column = args.integer('the dial\'s column');
        return action(async (session) => session.app.addDial(wanted));
    },

    // "turn ID N [pressed]": N ticks, negative to the left.
    turn: (args) => {
        const id = args.word('a dial name');
        const ticks = args.integer('the ticks');
        if (ticks === 0) throw new ScenarioSyntaxError('a turn has ticks other than 0');
        const pressed = args.optionalWord('pressed') !== null;
        return action(async (session) => session.app.dialRotate(session.app.dial(id), ticks, { pressed }));
    },

    push: (args) => {
        const id = args.word('a dial name');
        return action(async (session) => {
            const dial = session.app.dial(id);
            session.app.dialDown(dial);
            await sleep(PRESS_HOLD_MS);
            session.app.dialUp(dial);
        });
    },

    // "tap ID [hold]": a touch on the dial's segment of the strip; "hold" makes it a long touch.
    tap: (args) => {
        const id = args.word('a dial name');
        const hold = args.optionalWord('hold') !== null;
        return action(async (session) => session.app.touchTap(session.app.dial(id), { hold }));
    },

    appear: (args) => {
        const id = args.word('a key name');
        return action(async (session) => session.app.appear(session.app.key(id)));
    },

    // "disappear ID leaving inspector open": the key goes while its inspector stays, until an
    // `inspector close ID` step.
    disappear: (args) => {
        const id = args.word('a key name');
        let closeInspector = true;
        if (args.optionalWord('leaving')) {
            for (const expected of ['inspector', 'open']) {
                const word = args.word(`"${expected}"`);
                if (word !== expected) throw new ScenarioSyntaxError(`expected "${expected}", found ${word}`);
            }
            closeInspector = false;
        }
        return action(async (session) => session.app.disappear(session.app.key(id), { closeInspector }));
    },

    settings: (args) => {
        const id = args.word('a key name');
        const settings = args.json('the settings object');
        return action(async (session) => session.app.changeSettings(session.app.key(id), settings));
    },

    down: (args) => {
        const id = args.word('a key name');
        const multiAction = multiActionPart(args);
        return action(async (session) => session.app.keyDown(session.app.key(id), { multiAction }));
    },

    up: (args) => {
        const id = args.word('a key name');
        const multiAction = multiActionPart(args);
        return action(async (session) => session.app.keyUp(session.app.key(id), { multiAction }));
    },

    press: (args) => {
        const id = args.word('a key name');
        const multiAction = multiActionPart(args);
        return action(async (session) => {
            const key = session.app.key(id);
            session.app.keyDown(key, { multiAction });
            await sleep(PRESS_HOLD_MS);
            session.app.keyUp(key, { multiAction });
        });
    },

    inspector: (args) => {
        const verb = args.word('"open", "close" or "send"');
        const id = args.word('a key name');
        if (verb === 'open') return action((session) => session.openInspector(id));
        if (verb === 'close') return action(async (session) => session.closeInspector(id));
        if (verb === 'send') {
            const payload = args.json('the payload');
            return action(async (session) => session.inspector(id).sendToPlugin(payload));
        }
        throw new ScenarioSyntaxError(`unknown inspector step "${verb}"`);
    },

    expect: (args, { extensions = [] }) => {
        const negated = args.optionalWord('no') !== null;
        const subject = args.word(['key', 'strip', 'feedback', 'commands', 'inspector', 'log', 'plugin',
            ...extensions.flatMap((extension) => Object.keys(extension.expectations ?? {}))].join(', '));
        if (negated && !['inspector', 'log', 'feedback', 'key'].includes(subject)) {
            throw new ScenarioSyntaxError('"expect no" is for inspector messages, log messages, feedback and a key\'s ok or alert');
        }
        const compile = {
            key: expectKey,
            strip: expectStrip,
            feedback: expectFeedback,
            commands: expectCommands,
            inspector: expectInspector,
            log: expectLog,
            plugin: expectPlugin,
            ...Object.assign({}, ...extensions.map((extension) => extension.expectations ?? {})),
        }[subject];
        if (!compile) throw new ScenarioSyntaxError(`cannot expect anything of "${subject}"`);
        return { kind: 'expect', run: compile(args, negated) };
    },
};

// Runs a synchronous or polled condition with the step's timing and says how it went.
export async function judge(session, check, timing, { subscribe = null, pollMs } = {}) {
    const now = () => session.now();
    if (timing.mode === 'during') {
        const result = await throughout(check, { durationMs: timing.ms, now, subscribe, pollMs });
        return result.ok
            ? { ok: true }
            : { ok: false, detail: `broke after ${(result.at - session.lastActionAt).toFixed(0)} ms: ${result.actual}` };
    }
    const result = await eventually(check, { timeoutMs: timing.ms, now, subscribe, pollMs });
    return result.ok
        ? { ok: true, latencyMs: result.heldAt - session.lastActionAt }
        : { ok: false, detail: `not within ${timing.ms} ms; last seen: ${result.actual}` };
}

const onDeckChange = (session) => (listener) => {
    session.app.on('change', listener);
    return () => session.app.off('change', listener);
};

// A key's state, title or settings are judged as they are now; when they hold, the latency runs
// to the moment they took that value (a press step may still be holding the key down then).
// An alert or an ok counts when it came since the last action; "expect no key ID ok|alert during
// MS" holds while none has, until MS have passed.
function expectKey(args, negated) {
    const id = args.word('a key name');
    const what = args.word('state, title, settings, alert or ok');
    const flash = what === 'alert' || what === 'ok';
    if (negated && !flash) throw new ScenarioSyntaxError(`"expect no key" is for ok and alert, not ${what}`);
    let expected;
    let same;
    if (what === 'state') {
        expected = args.integer('a state');
        same = (value) => value === expected;
    } else if (what === 'title') {
        expected = args.string('the title');
        same = (value) => value === expected;
    } else if (what === 'settings') {
        expected = args.json('the settings');
        same = (value) => equal(expected, value);
    } else if (!flash) {
        throw new ScenarioSyntaxError(`cannot expect "${what}" of a key`);
    }
    let timing;
    if (negated) {
        timing = args.timing({ during: true, defaultMode: 'during' });
        if (timing.mode !== 'during') throw new ScenarioSyntaxError('"expect no" needs "during MS"');
    } else {
        timing = flash ? args.timing() : args.timing({ during: true });
    }
    return (session) => {
        const key = session.app.key(id);
        let check = () => ({
            ok: same(key[what]),
            at: Math.max(key.changedAt[what], session.lastActionAt),
            actual: `${what} ${JSON.stringify(key[what])}`,
        });
        if (flash) {
            const times = what === 'alert' ? key.alerts : key.oks;
            const since = () => times.find((at) => at >= session.lastActionAt);
            check = negated
                ? () => {
                    const at = since();
                    return { ok: at === undefined, actual: `${what === 'ok' ? 'an ok' : 'an alert'} ${(at - session.lastActionAt).toFixed(0)} ms after the last action` };
                }
                : () => {
                    const at = since();
                    return { ok: at !== undefined, at, actual: `${times.length} ${what}(s), none since the last action` };
                };
        }
        return judge(session, check, timing, { subscribe: onDeckChange(session) });
    };
}

// "expect strip ID ITEM VALUE … [layout "NAME"]": what the dial's segment of the strip shows, each
// named item's value (a JSON string or number), the other items as they may be. The latency runs
// to the moment the strip took that look.
function expectStrip(args) {
    const id = args.word('a dial name');
    const expected = {};
    let layout = null;
    while (args.peek() && !args.peek().json && !['within', 'during'].includes(args.peek().value)) {
        const item = args.word('an item key');
        if (item === 'layout') {
            layout = args.string('the layout name');
            continue;
        }
        const value = args.json(`the value of ${item}`);
        if (typeof value !== 'string' && typeof value !== 'number') throw new ScenarioSyntaxError(`the value of ${item} is a JSON string or number`);
        expected[item] = value;
    }
    if (Object.keys(expected).length === 0 && layout === null) throw new ScenarioSyntaxError('expected item values or a layout');
    const timing = args.timing({ during: true });
    return (session) => {
        const dial = session.app.dial(id);
        const check = () => {
            const strip = dial.strip();
            const ok = Object.entries(expected).every(([item, value]) => strip[item] === value) &&
                (layout === null || dial.layout?.name === layout);
            return {
                ok,
                at: Math.max(dial.changedAt.feedback, session.lastActionAt),
                actual: `strip ${JSON.stringify(strip)}${layout === null ? '' : ` with layout ${dial.layout?.name ?? 'none'}`}`,
            };
        };
        return judge(session, check, timing, { subscribe: onDeckChange(session) });
    };
}

// "expect feedback ID PAYLOAD": a setFeedback since the last action whose payload is exactly this.
// "expect no feedback ID during MS": no setFeedback at all for the dial in the next MS.
function expectFeedback(args, negated) {
    const id = args.word('a dial name');
    const expected = negated ? null : args.json('the exact payload');
    const timing = negated ? args.timing({ during: true, defaultMode: 'during' }) : args.timing();
    if (negated && timing.mode !== 'during') throw new ScenarioSyntaxError('"expect no" needs "during MS"');
    return (session) => {
        const dial = session.app.dial(id);
        if (negated) {
            const start = dial.received.length;
            return judge(session, () => ({
                ok: dial.received.length === start,
                actual: `got ${JSON.stringify(dial.received[start]?.payload)}`,
            }), timing, { subscribe: onDeckChange(session) });
        }
        return judge(session, () => {
            const since = dial.received.filter((item) => item.at >= session.lastActionAt);
            const found = since.find((item) => equal(expected, item.payload));
            if (found) return { ok: true, at: found.at };
            return { ok: false, actual: since.length === 0 ? 'no setFeedback since the last action' : `latest ${JSON.stringify(since.at(-1).payload)}` };
        }, timing, { subscribe: onDeckChange(session) });
    };
}

// "expect commands ID only [EVENT, …]": every command the plugin sent for the key or dial so far
// is one of these; judged at once.
function expectCommands(args) {
    const id = args.word('a key or dial name');
    const only = args.word('"only"');
    if (only !== 'only') throw new ScenarioSyntaxError(`expected "only", found ${only}`);
    const allowed = args.json('a JSON array of command names');
    if (!Array.isArray(allowed) || !allowed.every((name) => typeof name === 'string')) {
        throw new ScenarioSyntaxError('the commands are a JSON array of strings');
    }
    return async (session) => {
        const context = session.app.key(id).context;
        const others = session.record.entries
            .filter((entry) => entry.from === 'plugin' && entry.to === 'deck')
            .map((entry) => {
                try {
                    return JSON.parse(entry.text);
                } catch {
                    return null;
                }
            })
            .filter((message) => message?.context === context && !allowed.includes(message.event));
        return others.length === 0
            ? { ok: true }
            : { ok: false, detail: `the plugin also sent ${[...new Set(others.map((message) => message.event))].join(', ')}: ${JSON.stringify(others[0])}` };
    };
}

function expectInspector(args, negated) {
    const id = args.word('a key name');
    let pattern;
    let description;
    if (args.optionalWord('has')) {
        const member = args.word('a member name');
        pattern = (payload) => payload !== null && typeof payload === 'object' && Object.hasOwn(payload, member);
        description = `a payload with "${member}"`;
    } else {
        const expected = args.json('a payload pattern');
        pattern = (payload) => matches(expected, payload);
        description = JSON.stringify(expected);
    }
    const timing = negated ? args.timing({ during: true, defaultMode: 'during' }) : args.timing();
    if (negated && timing.mode !== 'during') throw new ScenarioSyntaxError('"expect no" needs "during MS"');
    return (session) => {
        const client = session.inspector(id);
        const start = client.cursor;
        const subscribe = (listener) => client.watch(listener);
        const latest = () => JSON.stringify(client.received.at(-1)?.message.payload ?? null);
        const find = () => client.received.findIndex((item, index) => index >= start && pattern(item.message.payload));
        if (negated) {
            return judge(session, () => {
                const index = find();
                return { ok: index < 0, actual: `got ${JSON.stringify(client.received[index]?.message.payload)}` };
            }, timing, { subscribe });
        }
        return judge(session, () => {
            const index = find();
            if (index < 0) return { ok: false, actual: `no ${description}; latest payload ${latest()}` };
            client.cursor = index + 1;
            return { ok: true, at: client.received[index].at };
        }, timing, { subscribe });
    };
}

// A logMessage received since the last action whose message contains the text.
function expectLog(args, negated) {
    const text = args.string('the text a log message contains');
    const timing = negated ? args.timing({ during: true, defaultMode: 'during' }) : args.timing();
    if (negated && timing.mode !== 'during') throw new ScenarioSyntaxError('"expect no" needs "during MS"');
    return (session) => {
        const messages = session.app.logMessages;
        const find = () => messages.find((item) => item.at >= session.lastActionAt && item.message.includes(text));
        const latest = () => {
            const since = messages.filter((item) => item.at >= session.lastActionAt);
            return since.length === 0 ? 'no log message since the last action' : `${since.length} log message(s) since the last action, the latest ${JSON.stringify(since.at(-1).message)}`;
        };
        if (negated) {
            return judge(session, () => {
                const found = find();
                return { ok: found === undefined, actual: `got ${JSON.stringify(found?.message)}` };
            }, timing, { subscribe: onDeckChange(session) });
        }
        return judge(session, () => {
            const found = find();
            return found ? { ok: true, at: found.at } : { ok: false, actual: latest() };
        }, timing, { subscribe: onDeckChange(session) });
    };
}

function expectPlugin(args) {
    const what = args.word('exit or running');
    if (what === 'exit') {
        const code = args.integer('an exit code');
        const timing = args.timing();
        return (session) => judge(session, () => {
            const plugin = session.app.plugin;
            if (!plugin) return { ok: false, actual: 'no plugin was started' };
            return { ok: plugin.exit?.code === code, actual: plugin.describeExit() };
        }, timing, { subscribe: onDeckChange(session) });
    }
    if (what === 'running') {
        const timing = args.timing({ during: true, defaultMode: 'during' });
        return (session) => judge(session, () => ({
            ok: Boolean(session.app.plugin?.running),
            actual: session.app.plugin?.describeExit() ?? 'no plugin was started',
        }), timing, { subscribe: onDeckChange(session) });
    }
    throw new ScenarioSyntaxError(`cannot expect "${what}" of the plugin`);
}

export function compileStep(step, context) {
    const args = new Args(step.tokens);
    try {
        const verb = args.word('a step');
        const compiler = { ...VERBS, ...Object.assign({}, ...(context.extensions ?? []).map((extension) => extension.verbs ?? {})) }[verb];
        if (!compiler) throw new ScenarioSyntaxError(`unknown step "${verb}"`);
        const compiled = compiler(args, context, step);
        if (verb !== 'say') args.done();
        return { ...compiled, number: step.number, line: step.line };
    } catch (error) {
        if (error instanceof ScenarioSyntaxError) throw new ScenarioSyntaxError(`line ${step.number}: ${error.message}`);
        throw error;
    }
}
