// What the application itself takes from the plugin's manifest: which actions may sit on a dial,
// and the touch-strip layout each starts with.

import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { DEFAULT_LAYOUT } from './layouts.js';

// The plugin folder of this repository, which the simulator reads unless told another.
export const REPOSITORY_BUNDLE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../package/com.korvane.lumetra.sdPlugin');

export class PluginManifest {
    constructor(bundleDir) {
        this.bundleDir = path.resolve(bundleDir);
        const manifest = JSON.parse(readFileSync(path.join(this.bundleDir, 'manifest.json'), 'utf8'));
        this.actions = new Map((manifest.Actions ?? []).map((action) => [action.UUID, action]));
    }

    // The manifest's Controllers default to a key only.
    allowsDial(action) {
        return (this.actions.get(action)?.Controllers ?? ['Keypad']).includes('Encoder');
    }

    encoderLayout(action) {
        return this.actions.get(action)?.Encoder?.layout ?? DEFAULT_LAYOUT;
    }
}
