// Everything the peer knows of Lumetra: its state read from the window title, and scripts (the
// bundle's UIX templates, filled) handed over as temporary files announced to its window. The
// desktop itself is reached through the native helper (WindowHelper.cpp), kept running.

import { spawn } from 'node:child_process';
import { closeSync, existsSync, openSync, readFileSync, rmSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';

const TITLE_MARKER = ' - Lumetra';

export function parseTitle(title) {
    const marker = title.indexOf(TITLE_MARKER);
    if (marker < 0) return null;
    const state = { scene: title.slice(0, marker), outputs: [] };
    const open = title.indexOf(' [', marker);
    const close = open < 0 ? -1 : title.indexOf(']', open + 2);
    if (close >= 0) {
        const list = title.slice(open + 2, close);
        if (list !== '') state.outputs = list.replace(/\|$/, '').split('|').map((name) => name.replace(/^ +| +$/g, ''));
    }
    return state;
}

// Text that Lua reads back, between double quotes, as exactly these characters.
export function luaString(value) {
    return value.replace(/[\\"'\x00-\x1f\x7f]/g, (c) => {
        if (c === '\\' || c === '"' || c === "'") return `\\${c}`;
        if (c === '\n') return '\\n';
        return `\\${String(c.charCodeAt(0)).padStart(3, '0')}`;
    });
}

export function keyTitle(name) {
    const words = name.replace(/ $/, '').split(' ');
    if (name === '') return '';
    if (words.length === 2 && /^\s*[+-]?\d/.test(words[1])) return name;
    return words.join('\n');
}

export class LumetraDesktop {
    constructor({ helper, templates }) {
        this.templates = templates;
        this.counter = Math.floor(Math.random() * 1e6);
        this.pending = [];
        this.child = spawn(helper, [], { stdio: ['pipe', 'pipe', 'inherit'] });
        createInterface({ input: this.child.stdout }).on('line', (line) => this.pending.shift()?.(JSON.parse(line)));
    }

    request(line) {
        return new Promise((resolve) => {
            this.pending.push(resolve);
            this.child.stdin.write(`${line}\n`);
        });
    }

    // { window, scene, outputs }; window 0 when Lumetra is not running.
    async scan() {
        const { window, title } = await this.request('scan');
        return window === 0 ? { window: 0, scene: '', outputs: [] } : { window, ...parseTitle(title) };
    }

    fill(templateName, values) {
        let script = readFileSync(join(this.templates, templateName), 'utf8');
        for (const [token, value] of Object.entries(values)) script = script.replace(token, () => luaString(value));
        return script;
    }

    nextTempFile() {
        for (;;) {
            this.counter = (this.counter + 1) >>> 0;
            const path = join(tmpdir(), `lmsd${this.counter}.lua`);
            if (!existsSync(path)) return path;
        }
    }

    writeScript(script) {
        for (;;) {
            const path = this.nextTempFile();
            try {
                const fd = openSync(path, 'wx');
                writeSync(fd, script);
                closeSync(fd);
                return path;
            } catch (error) {
                if (error.code !== 'EEXIST') throw error;
            }
        }
    }

    // Hands the script to Lumetra; false when Lumetra is not running.
    async sendScript(script) {
        const { window } = await this.scan();
        if (window === 0) return false;
        const path = this.writeScript(script);
        await this.request(`announce ${window} ${path}`);
        return path;
    }

    // Runs get_objects.lua and resolves with Lumetra's answer, or null when none came within 1 s.
    async objects() {
        const output = this.nextTempFile();
        const script = this.fill('get_objects.lua', { OUTPUT_FILE: output });
        const scriptFile = await this.sendScript(script);
        if (!scriptFile) return null;
        for (let waited = 0; existsSync(scriptFile) && waited < 1000; waited += 5) await sleep(5);
        if (existsSync(scriptFile) || !existsSync(output)) return null;
        try {
            return JSON.parse(readFileSync(output, 'utf8'));
        } catch {
            return null;
        } finally {
            rmSync(output, { force: true });
        }
    }

    close() {
        this.child.stdin.end();
    }
}
