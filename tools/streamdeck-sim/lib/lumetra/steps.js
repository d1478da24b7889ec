// The Lumetra layer's scenario steps: "lumetra start [COLLECTION]", "lumetra stop",
// "lumetra {control command}", and "expect lumetra …" on the stand-in's state and the scripts it
// ran. The scenario runner loads them beside the platform's steps.

import { resolve } from 'node:path';

import { matches } from '../patterns.js';
import { ScenarioSyntaxError } from '../ScenarioParser.js';
import { action, judge } from '../steps.js';

const LUMETRA_POLL_MS = 10;

function lumetraStep(args, { baseDir }) {
    const verb = args.optionalWord('start', 'stop');
    if (verb === 'start') {
        const collection = args.peek() ? resolve(baseDir, args.peek().json ? args.string() : args.word()) : undefined;
        return action((session) => session.startLumetra(collection));
    }
    if (verb === 'stop') {
        return action(async (session) => {
            const exit = await session.stopLumetra();
            if (exit && exit.code !== 0) throw new Error(`the stand-in ended with ${JSON.stringify(exit)}: ${session.lumetra.stderrTail}`);
        });
    }
    const command = args.json('"start", "stop" or a control command');
    return action((session) => session.lumetraCommand(command));
}

// The stand-in's answer to get_state: {"state":{"scenes","current_scene","hotkeys","outputs"},"title",...};
// "expect lumetra ran TEXT N": of the scripts the stand-in has run, N contain TEXT.
function expectLumetra(args) {
    let condition;
    const form = args.optionalWord('scene', 'hotkey', 'output', 'title', 'ran');
    if (form === 'ran') return expectScripts(args);
    if (form === 'scene') {
        const name = args.string('the scene name');
        condition = (answer) => answer.state?.current_scene === name;
    } else if (form === 'title') {
        const title = args.string('the window title');
        condition = (answer) => answer.title === title;
    } else if (form === 'hotkey' || form === 'output') {
        const name = args.string(`the ${form} name`);
        const [on, off, member, list] = form === 'hotkey'
            ? ['pressed', 'released', 'pressed', 'hotkeys']
            : ['enabled', 'disabled', 'enabled', 'outputs'];
        const wanted = args.word(`${on} or ${off}`);
        if (wanted !== on && wanted !== off) throw new ScenarioSyntaxError(`expected ${on} or ${off}, found ${wanted}`);
        condition = (answer) => answer.state?.[list]?.find((item) => item.name === name)?.[member] === (wanted === on);
    } else {
        const pattern = args.json('scene, hotkey, output, title or a pattern for the stand-in\'s state');
        condition = (answer) => matches(pattern, answer);
    }
    const timing = args.timing({ during: true });
    return (session) => judge(session, async () => {
        const answer = await session.lumetraState();
        if (answer === null) return { ok: false, actual: 'Lumetra is not running' };
        return { ok: condition(answer), actual: JSON.stringify({ state: answer.state, title: answer.title }) };
    }, timing, { pollMs: LUMETRA_POLL_MS });
}

function expectScripts(args) {
    const text = args.string('the text of a script');
    const count = args.integer('how many scripts');
    const timing = args.timing({ during: true });
    return (session) => judge(session, async () => {
        if (!session.lumetra?.running) return { ok: false, actual: 'Lumetra is not running' };
        let answer;
        try {
            answer = await session.lumetra.request({ cmd: 'get_log' }, { quiet: true });
        } catch (error) {
            return { ok: false, actual: error.message };
        }
        const ran = (answer.log ?? []).filter((entry) => typeof entry.text === 'string' && entry.text.includes(text));
        return { ok: ran.length === count, actual: `${ran.length} such script(s)` };
    }, timing, { pollMs: LUMETRA_POLL_MS });
}

export const lumetraSteps = {
    verbs: { lumetra: lumetraStep },
    expectations: { lumetra: expectLumetra },
};
