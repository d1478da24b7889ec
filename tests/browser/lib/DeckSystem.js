// The whole system for a browser: the Lumetra stand-in on the private X display that
// tests/support/with-xvfb.sh gives the test, the real plugin started by the Stream Deck
// simulator, and the simulator's deck page, which loads the bundle's inspector in a frame and
// connects it through the simulator's relay.

import path from 'node:path';

import { DEVICES } from '../../../tools/streamdeck-sim/lib/Profile.js';
import { Session } from '../../../tools/streamdeck-sim/lib/Session.js';
import { startWebView } from '../../../tools/streamdeck-sim/web/WebView.js';
import { BUNDLE, ROOT } from './paths.js';

export class DeckSystem {
    // `keys`: simulator key specs ({ id, kind, name }); `dials`: the same for dials, on a Stream
    // Deck + (`device`: "plus"); `collection`: the stand-in's start file.
    static async start(options) {
        const system = new DeckSystem();
        try {
            await system.#start(options);
        } catch (error) {
            await system.stop().catch(() => {});
            throw error;
        }
        return system;
    }

    async #start({ keys, dials = [], device = 'standard', collection }) {
        const bin = path.resolve(ROOT, process.env.LUMETRA_BUILD_DIR ?? 'build', 'bin');
        if (!process.env.XVFB_PID) throw new Error('run under tests/support/with-xvfb.sh: the stand-in needs a private display');
        this.session = new Session({
            pluginExe: path.join(bin, 'lumetra-plugin'),
            lumetraExe: path.join(bin, 'lumetra-sim'),
            collection,
            conformance: 'lumetra',
            device: DEVICES[device],
            bundleDir: BUNDLE,
        });
        await this.session.begin();
        for (const key of keys) this.session.app.addKey(key);
        for (const dial of dials) this.session.app.addDial(dial);
        await this.session.startLumetra();
        await this.session.startPlugin();
        this.web = await startWebView(this.session.app, { bundleDir: BUNDLE });
    }

    get app() {
        return this.session.app;
    }

    // The plugin's commands for one key, parsed, in the order they came.
    commandsFor(keyId, event) {
        const context = this.app.key(keyId).context;
        return this.session.record.entries
            .filter((entry) => entry.from === 'plugin' && entry.to === 'deck')
            .map((entry) => JSON.parse(entry.text))
            .filter((message) => message.context === context && (!event || message.event === event));
    }

    async lumetra() {
        return (await this.session.lumetraState()).state;
    }

    // Stops everything; returns what the simulator saw go wrong (protocol faults, stderr, exit code).
    async stop() {
        await this.web?.close();
        return (await this.session?.finish()) ?? [];
    }
}
