// The deck in a terminal for a person: arrows choose a key, Enter or Space presses it, the digits
// 1 to 9 press the keys in page order, "i" opens or closes the chosen key's inspector, "l" starts
// or stops Lumetra, "q" quits. The deck is drawn in place on the terminal's alternate screen,
// which is left, with the cursor shown again, however the deck ends.

import { emitKeypressEvents } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';

import { renderDeck } from './DeckView.js';

const PRESS_HOLD_MS = 120;
const REFRESH_MS = 250;
const INSPECTOR_LINES = 4;

// Alternate screen on and cursor hidden; and back. Drawing there leaves the scrollback alone.
const ENTER_SCREEN = '\x1b[?1049h\x1b[?25l';
const LEAVE_SCREEN = '\x1b[?25h\x1b[?1049l';

// The screen's text from the top left: each line cleared to its end, the rest of the screen
// cleared below. Lines and columns beyond the terminal are cut, so that nothing wraps or scrolls.
export function screenText(lines, { rows = Infinity, columns = Infinity } = {}) {
    const shown = lines.slice(0, rows).map((line) => [...line].slice(0, columns).join(''));
    return `\x1b[H${shown.map((line) => `${line}\x1b[K`).join('\r\n')}\x1b[J`;
}

export function runInteractive(session, { input = process.stdin, output = process.stdout, webUrl = null } = {}) {
    const app = session.app;
    // Dials are turned in the web page; the terminal presses keys.
    const keys = () => [...app.keys.values()].filter((key) => key.controller === 'Keypad').sort((a, b) => a.row - b.row || a.column - b.column);
    let selected = keys()[0] ?? null;
    let status = 'Ready.';
    let finished = false;
    let drawn = null;

    const draw = () => {
        if (finished) return;
        const lines = [
            'Stream Deck simulator — arrows: choose  Enter/Space: press  1-9: press key N',
            '                         i: inspector  l: start/stop Lumetra  q: quit',
            '',
            renderDeck(app, { selected }),
            '',
            `Lumetra: ${session.lumetra?.running ? 'running' : 'not running'}    plugin: ${app.pluginSocket ? 'connected' : app.plugin?.describeExit() ?? 'not started'}`,
            status,
        ];
        if (webUrl) lines.splice(2, 0, `The deck as a web page: ${webUrl}`);
        const client = selected && session.inspectors.get(selected.id);
        if (client) {
            lines.push(`Inspector of ${selected.id}, latest messages:`);
            for (const { message } of client.received.slice(-INSPECTOR_LINES)) lines.push(`  ${JSON.stringify(message.payload)}`);
        }
        const text = screenText(lines.join('\n').split('\n'), { rows: output.rows, columns: output.columns });
        // The periodic refresh (for alerts that fade) mostly finds nothing new to draw.
        if (text !== drawn) output.write(text);
        drawn = text;
    };

    const press = async (key) => {
        if (!key?.visible) return;
        status = `Pressed ${key.id}.`;
        app.keyDown(key);
        await sleep(PRESS_HOLD_MS);
        app.keyUp(key);
    };

    const move = (columnStep, rowStep) => {
        if (!selected) return;
        const target = keys().find((key) => key.column === selected.column + columnStep && key.row === selected.row + rowStep);
        if (target) selected = target;
    };

    const toggleInspector = async () => {
        if (!selected) return;
        if (session.inspectors.has(selected.id)) {
            session.closeInspector(selected.id);
            status = `Closed the inspector of ${selected.id}.`;
        } else {
            await session.openInspector(selected.id);
            status = `Opened the inspector of ${selected.id}.`;
        }
    };

    const toggleLumetra = async () => {
        if (!session.lumetraExe) {
            status = 'No Lumetra stand-in was given (--lumetra-sim).';
        } else if (session.lumetra?.running) {
            status = 'Stopping Lumetra…';
            await session.stopLumetra();
            status = 'Lumetra stopped.';
        } else {
            status = 'Starting Lumetra…';
            await session.startLumetra();
            status = 'Lumetra started.';
        }
    };

    return new Promise((resolve) => {
        emitKeypressEvents(input);
        input.setRawMode(true);
        input.resume();
        output.write(ENTER_SCREEN);
        // Whatever ends the process (a signal, an error) gives the person their terminal back.
        const restore = () => {
            output.write(LEAVE_SCREEN);
            input.setRawMode(false);
        };
        process.on('exit', restore);
        const refresh = setInterval(draw, REFRESH_MS);
        const onChange = () => draw();
        app.on('change', onChange);
        const onResize = () => {
            drawn = null;
            draw();
        };
        output.on('resize', onResize);
        const finish = () => {
            if (finished) return;
            finished = true;
            clearInterval(refresh);
            app.off('change', onChange);
            output.off('resize', onResize);
            input.off('keypress', onKey);
            process.off('exit', restore);
            restore();
            input.pause();
            output.write(`${status}\n`);
            resolve();
        };
        const act = (work) => work().catch((error) => {
            status = `Failed: ${error.message}`;
        }).finally(draw);
        const onKey = (text, key = {}) => {
            if (key.name === 'q' || (key.ctrl && key.name === 'c')) return finish();
            if (key.name === 'left') move(-1, 0);
            else if (key.name === 'right') move(1, 0);
            else if (key.name === 'up') move(0, -1);
            else if (key.name === 'down') move(0, 1);
            else if (key.name === 'return' || key.name === 'space') act(() => press(selected));
            else if (/^[1-9]$/.test(text ?? '')) {
                const key = keys()[Number(text) - 1];
                if (key) {
                    selected = key;
                    act(() => press(key));
                }
            } else if (key.name === 'i') act(toggleInspector);
            else if (key.name === 'l') act(toggleLumetra);
            draw();
        };
        input.on('keypress', onKey);
        draw();
    });
}
