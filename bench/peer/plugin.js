// The comparison peer: Lumetra's three actions as a plugin author writes them by default, with
// the official Node.js SDK. The same job as the C++ plugin: titles from the bound names, presses
// as filled script templates handed to Lumetra, scene and output keys following Lumetra's window
// title every 250 ms, and the inspector's list of Lumetra's objects while it is open.
// Launched as the application launches a plugin: node plugin.js -port N -pluginUUID U -registerEvent E -info I

import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
// The application starts a plugin in its own folder; the SDK reads manifest.json and writes logs/ there.
process.chdir(here);

const { default: streamDeck, SingletonAction } = await import('@elgato/streamdeck');
const { LumetraDesktop, keyTitle } = await import('./LumetraDesktop.js');

const SYNC_INTERVAL_MS = 250;
const REFRESH_INTERVAL_MS = 2000;

// LUMETRA_PEER_BARE=1: the frames alone, for the CPU a bare SDK plugin costs. No window helper and
// no window read: every sweep sets every scene and output key to 0, the same setState at the same
// pace; presses and inspectors do nothing.
const BARE = process.env.LUMETRA_PEER_BARE === '1';
const desktop = BARE ? null : new LumetraDesktop({
    helper: process.env.LUMETRA_WINDOW_HELPER ?? join(here, '../../build-perf/bin/lumetra-window-helper'),
    templates: process.env.LUMETRA_UIX ?? join(here, '../../package/com.korvane.lumetra.sdPlugin/UIX'),
});

class LumetraAction extends SingletonAction {
    constructor(manifestId, listMember) {
        super();
        this.manifestId = manifestId;
        this.listMember = listMember;
        // The visible keys and the object each is bound to.
        this.names = new Map();
        this.inspectorTimer = null;
    }

    bind(action, name) {
        if (typeof name !== 'string') return;
        if (name === '') this.names.delete(action.id);
        else this.names.set(action.id, name);
        // The application's default target, both the key and the software's view of it.
        action.setTitle(keyTitle(name), { target: 0 });
    }

    onWillAppear(ev) {
        this.bind(ev.action, ev.payload.settings?.lm_object_name);
    }

    onWillDisappear(ev) {
        this.names.delete(ev.action.id);
    }

    onDidReceiveSettings(ev) {
        this.bind(ev.action, ev.payload.settings?.lm_object_name);
    }

    onSendToPlugin(ev) {
        if (typeof ev.payload?.lm_object_name !== 'string') return;
        this.bind(ev.action, ev.payload.lm_object_name);
        ev.action.setSettings(ev.payload);
    }

    async sendList() {
        if (BARE) return;
        const answer = await desktop.objects();
        if (answer === null) {
            const { window } = await desktop.scan();
            if (window === 0) await streamDeck.ui.sendToPropertyInspector({ app_not_running: true });
            return;
        }
        await streamDeck.ui.sendToPropertyInspector({ options: answer[this.listMember] ?? [] });
    }

    onPropertyInspectorDidAppear() {
        clearTimeout(this.inspectorTimer);
        const refresh = async () => {
            await this.sendList();
            this.inspectorTimer = setTimeout(refresh, REFRESH_INTERVAL_MS);
        };
        refresh();
    }

    onPropertyInspectorDidDisappear() {
        clearTimeout(this.inspectorTimer);
        this.inspectorTimer = null;
    }

    // Lumetra is not running: the key says so and shows nothing as active.
    async lumetraMissing(ev) {
        if (BARE) return true;
        const { window } = await desktop.scan();
        if (window !== 0) return false;
        ev.action.showAlert();
        if (this.listMember !== 'hotkeys') ev.action.setState(0);
        return true;
    }
}

class SceneAction extends LumetraAction {
    async onKeyDown(ev) {
        if (await this.lumetraMissing(ev)) return;
        await desktop.sendScript(desktop.fill('switch_to_scene.lua', { OBJECT_NAME: this.names.get(ev.action.id) ?? '' }));
        ev.action.setState(1);
    }

    async onKeyUp(ev) {
        if (await this.lumetraMissing(ev)) return;
        ev.action.setState(1);
    }
}

class HotkeyAction extends LumetraAction {
    async press(ev, pressed) {
        if (await this.lumetraMissing(ev)) return;
        const name = this.names.get(ev.action.id) ?? '';
        await desktop.sendScript(desktop.fill('activate_hotkey.lua', { OBJECT_NAME: name, PRESS: String(pressed) }));
    }

    onKeyDown(ev) {
        return this.press(ev, true);
    }

    onKeyUp(ev) {
        return this.press(ev, false);
    }
}

class OutputAction extends LumetraAction {
    onWillAppear(ev) {
        ev.action.setState(0);
        super.onWillAppear(ev);
    }

    async onKeyDown(ev) {
        if (await this.lumetraMissing(ev)) return;
        const enable = ev.payload.state === 0;
        const name = this.names.get(ev.action.id) ?? '';
        await desktop.sendScript(desktop.fill('toggle_output.lua', { OBJECT_NAME: name, ENABLED_STATE: String(enable) }));
    }
}

const scenes = new SceneAction('com.korvane.lumetra.scene', 'scenes');
const hotkeys = new HotkeyAction('com.korvane.lumetra.hotkey', 'hotkeys');
const outputs = new OutputAction('com.korvane.lumetra.output', 'outputs');
for (const action of [scenes, hotkeys, outputs]) streamDeck.actions.registerAction(action);

// Every visible scene and output key follows Lumetra's title, 250 ms after the previous sweep.
async function syncKeyStates() {
    try {
        const { scene, outputs: enabled } = BARE ? { scene: null, outputs: [] } : await desktop.scan();
        for (const action of scenes.actions) {
            const name = scenes.names.get(action.id);
            if (name !== undefined) action.setState(name === scene ? 1 : 0);
        }
        for (const action of outputs.actions) {
            const name = outputs.names.get(action.id);
            if (name !== undefined) action.setState(enabled.includes(name) ? 1 : 0);
        }
    } finally {
        setTimeout(syncKeyStates, SYNC_INTERVAL_MS);
    }
}

streamDeck.connect();
syncKeyStates();
