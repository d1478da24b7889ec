// What the application itself takes from a plugin's manifest: the plugin's UUID and version, how
// to start it, its actions (their states, which may sit on a dial and with which strip layout).
// Nothing here knows one plugin from another.

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { DEFAULT_LAYOUT } from './layouts.js';

// The plugin folder of this repository, read when no other is named.
export const REPOSITORY_BUNDLE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../package/com.korvane.lumetra.sdPlugin');

export class PluginManifest {
    constructor(bundleDir) {
        this.bundleDir = path.resolve(bundleDir);
        const manifest = JSON.parse(readFileSync(path.join(this.bundleDir, 'manifest.json'), 'utf8'));
        if (typeof manifest.UUID !== 'string' || manifest.UUID === '') {
            throw new Error(`${this.bundleDir}/manifest.json names no plugin UUID`);
        }
        this.uuid = manifest.UUID;
        this.version = manifest.Version ?? '0.0.0.0';
        this.codePath = manifest.CodePathLin ?? manifest.CodePath ?? null;
        this.nodejs = manifest.Nodejs !== undefined;
        this.actions = new Map((manifest.Actions ?? []).map((action) => [action.UUID, action]));
    }

    // A full action UUID, or the part after the plugin's UUID ("scene" for "<uuid>.scene").
    actionFor(kind) {
        const short = `${this.uuid}.${kind}`;
        return this.actions.has(short) ? short : kind;
    }

    // The short name of one of the manifest's actions; "other" for an action it lacks.
    kindOf(action) {
        if (!this.actions.has(action)) return 'other';
        return action.startsWith(`${this.uuid}.`) ? action.slice(this.uuid.length + 1) : action;
    }

    // One image a state; an action the manifest lacks has one state.
    statesOf(action) {
        return Math.max(1, this.actions.get(action)?.States?.length ?? 1);
    }

    // The manifest's Controllers default to a key only.
    allowsDial(action) {
        return (this.actions.get(action)?.Controllers ?? ['Keypad']).includes('Encoder');
    }

    encoderLayout(action) {
        return this.actions.get(action)?.Encoder?.layout ?? DEFAULT_LAYOUT;
    }

    // How the application starts the plugin: a Node.js plugin's code with node, else the code
    // itself; in the plugin's folder either way.
    launchCommand() {
        if (!this.codePath) throw new Error(`${this.bundleDir}/manifest.json has no CodePath`);
        const code = path.join(this.bundleDir, this.codePath);
        return this.nodejs || this.codePath.endsWith('.js')
            ? { executable: process.execPath, prefixArgs: [code], cwd: this.bundleDir }
            : { executable: code, prefixArgs: [], cwd: this.bundleDir };
    }
}
