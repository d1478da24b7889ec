// Plays the Stream Deck application for one plugin: the WebSocket server on the loopback
// interface, the plugin's launch and registration, the keys (and a Stream Deck +'s dials) of one
// device page, the events sent to the plugin, the commands applied to the keys and dials, and the
// relay between property inspectors and the plugin. Every message both ways goes into the record.
// It plays the platform for any plugin: the plugin's UUID, actions and command line come from its
// manifest, and only the platform's shapes and rules are judged here. A plugin's own promises
// about its wire form are a conformance profile (lib/conformance) the caller may pass in.

import { EventEmitter } from 'node:events';
import { WebSocketServer } from 'ws';

import { stableId, randomId } from './identifiers.js';
import { Dial } from './Dial.js';
import { Key } from './Key.js';
import { layoutItems } from './layouts.js';
import { PluginManifest, REPOSITORY_BUNDLE } from './PluginManifest.js';
import { PluginProcess } from './PluginProcess.js';
import { DEFAULT_DEVICE } from './Profile.js';
import { Record } from './Record.js';

export const PLUGIN_REGISTER_EVENT = 'registerPlugin';
export const INSPECTOR_REGISTER_EVENT = 'registerPropertyInspector';
// A command for a key this long after its willDisappear (and before it appears again) is a fault;
// until then it is dropped, as an exchange begun while the key was there may still be finishing.
export const GONE_GRACE_MS = 5000;

// Commands a plugin may send to the application; those with no effect on the model are noted.
const PLUGIN_COMMANDS = new Set([
    'setTitle', 'setState', 'showAlert', 'showOk', 'setSettings', 'getSettings',
    'setGlobalSettings', 'getGlobalSettings', 'sendToPropertyInspector', 'setImage', 'logMessage',
    'openUrl', 'switchToProfile', 'setFeedback', 'setFeedbackLayout', 'setTriggerDescription',
]);
// Commands that name no action instance.
const PLUGIN_WIDE_COMMANDS = new Set(['logMessage', 'openUrl', 'setGlobalSettings', 'getGlobalSettings', 'switchToProfile']);
// Commands for a dial's touch strip; a key has none.
const DIAL_COMMANDS = new Set(['setFeedback', 'setFeedbackLayout', 'setTriggerDescription']);
const TRIGGER_DESCRIPTIONS = ['longTouch', 'push', 'rotate', 'touch'];

export class StreamDeckApp extends EventEmitter {
    // `bundleDir`: the plugin's folder, whose manifest gives the plugin's UUID, its actions (their
    // states, which may sit on a dial and with which layout) and its command line.
    // `conformance`: a plugin's own promises to judge its messages by (lib/conformance), or null
    // for the platform's rules only. `nameSetting`: the settings member that a key's `name`
    // fills (a shorthand of profiles and scenarios; null: keys take `settings` only).
    constructor({
        record = new Record(), device = DEFAULT_DEVICE, goneGraceMs = GONE_GRACE_MS, bundleDir = REPOSITORY_BUNDLE,
        conformance = null, nameSetting = 'lm_object_name', language = 'en',
    } = {}) {
        super();
        // The application's language, as "-info" tells the plugin (the platform's codes: "ja", "zh_CN"…).
        this.language = language;
        this.record = record;
        this.goneGraceMs = goneGraceMs;
        this.manifest = new PluginManifest(bundleDir);
        this.conformance = conformance;
        this.nameSetting = nameSetting;
        // Every logMessage the plugin sent: { at, message } in the record's clock.
        this.logMessages = [];
        this.globalSettings = {};
        this.keys = new Map();
        this.keysByContext = new Map();
        this.inspectors = new Map();
        this.pluginUUID = randomId();
        this.pluginSocket = null;
        this.plugin = null;
        this.registeredAt = null;
        this.setDevice(device);
        // Protocol faults seen on any connection; a run with any of them has failed.
        this.problems = [];
        this.server = null;
        this.port = 0;
    }

    async listen() {
        this.server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
        await new Promise((resolve, reject) => {
            this.server.once('listening', resolve);
            this.server.once('error', reject);
        });
        this.port = this.server.address().port;
        this.server.on('connection', (socket) => this.#accept(socket));
        this.record.note(`Stream Deck application listening on ws://127.0.0.1:${this.port}`);
        return this.port;
    }

    // The "-info" text: application, colours, pixel ratio, the one device, the plugin.
    info() {
        return {
            application: {
                font: '.AppleSystemUIFont',
                language: this.language,
                platform: 'windows',
                platformVersion: '10.0.19045',
                version: '6.9.0',
            },
            colors: {
                buttonMouseOverBackgroundColor: '#464646FF',
                buttonPressedBackgroundColor: '#303030FF',
                buttonPressedBorderColor: '#646464FF',
                buttonPressedTextColor: '#969696FF',
                highlightColor: '#0078FFFF',
            },
            devicePixelRatio: 2,
            devices: [{
                id: this.device.id,
                name: this.device.name,
                size: { columns: this.device.columns, rows: this.device.rows },
                type: this.device.type,
            }],
            plugin: { uuid: this.manifest.uuid, version: this.manifest.version },
        };
    }

    standardArguments() {
        return [
            '-port', String(this.port),
            '-pluginUUID', this.pluginUUID,
            '-registerEvent', PLUGIN_REGISTER_EVENT,
            '-info', JSON.stringify(this.info()),
        ];
    }

    // Starts the plugin as the application does: the manifest's code (a Node.js plugin's with node)
    // in the plugin's folder, unless `executable` names another program (started in its own
    // folder); `args` replace the command line, `prefixArgs` come before it.
    launchPlugin(executable = null, { args = this.standardArguments(), prefixArgs = [], env = process.env } = {}) {
        const launch = executable === null
            ? this.manifest.launchCommand()
            : { executable, prefixArgs: [], cwd: undefined };
        this.plugin = new PluginProcess(launch.executable, [...launch.prefixArgs, ...prefixArgs, ...args], {
            record: this.record,
            env,
            cwd: launch.cwd,
        });
        this.plugin.exited.then(() => this.emit('change'));
        return this.plugin;
    }

    // Resolves once the plugin has registered; rejects when it exits first or the bound passes.
    waitForRegistration(timeoutMs) {
        if (this.registeredAt !== null) return Promise.resolve();
        return new Promise((resolve, reject) => {
            const finish = (error) => {
                clearTimeout(timer);
                this.off('registered', onRegistered);
                error ? reject(error) : resolve();
            };
            const onRegistered = () => finish();
            const timer = setTimeout(
                () => finish(new Error(`the plugin did not register within ${timeoutMs} ms`)), timeoutMs);
            this.on('registered', onRegistered);
            this.plugin?.exited.then(() => {
                if (this.registeredAt === null) {
                    finish(new Error(`the plugin ended before it registered (${this.plugin.describeExit()})`));
                }
            });
        });
    }

    // The device the plugin hears of; it can change only before the plugin registers.
    setDevice(device) {
        if (this.registeredAt !== null) throw new Error('the device cannot change once the plugin has registered');
        if (this.keys.size > 0) throw new Error('the device cannot change once keys are placed');
        this.device = { dials: 0, ...device, id: stableId(`device:${device.name}`) };
    }

    // The language the plugin hears of; like the device, before the plugin registers.
    setLanguage(language) {
        if (this.registeredAt !== null) throw new Error('the language cannot change once the plugin has registered');
        this.language = language;
    }

    // Adds a key to the page, at the first free place unless it names one; it appears at once when
    // the plugin is registered, else on registration.
    addKey(wanted) {
        if (this.keys.has(wanted.id)) throw new Error(`there is already a key or dial "${wanted.id}"`);
        const place = wanted.column === undefined ? this.#freePlace() : { column: wanted.column, row: wanted.row };
        return this.#place(new Key({ ...this.#instance(wanted), ...place }));
    }

    // Places an action on a dial (the first free one unless `column` names it), as addKey does a key.
    addDial(wanted) {
        if (this.keys.has(wanted.id)) throw new Error(`there is already a key or dial "${wanted.id}"`);
        if (this.device.dials === 0) throw new Error(`the ${this.device.name} has no dials`);
        const taken = new Set(this.dials().map((dial) => dial.column));
        const column = wanted.column ?? [...Array(this.device.dials).keys()].find((index) => !taken.has(index));
        if (column === undefined) throw new Error(`every dial of the ${this.device.name} is taken`);
        if (!Number.isInteger(column) || column < 0 || column >= this.device.dials) {
            throw new Error(`the ${this.device.name} has dials 0 to ${this.device.dials - 1}, not ${column}`);
        }
        if (taken.has(column)) throw new Error(`dial ${column} is taken`);
        const dial = new Dial({ ...this.#instance(wanted), column });
        if (!this.manifest.allowsDial(dial.action)) {
            throw new Error(`the manifest does not let ${dial.action} sit on a dial (its Controllers lack "Encoder")`);
        }
        const name = this.manifest.encoderLayout(dial.action);
        dial.layout = { name, items: layoutItems(name, this.manifest.bundleDir) };
        return this.#place(dial);
    }

    // An action instance from a profile's entry: `kind` is the action's short name in the
    // manifest ("scene" for "<plugin uuid>.scene") or a full action UUID; `settings`, or `name`
    // for the settings that name the object.
    #instance({ id, kind, name, settings }) {
        if (name !== undefined && settings === undefined && this.nameSetting === null) {
            throw new Error(`"${id}" gives a name, but this plugin's settings name nothing: give "settings"`);
        }
        const action = this.manifest.actionFor(kind);
        return {
            id,
            action,
            kind: this.manifest.kindOf(action),
            states: this.manifest.statesOf(action),
            settings: settings ?? (name === undefined ? {} : { [this.nameSetting]: name }),
            nameSetting: this.nameSetting,
        };
    }

    #place(key) {
        this.keys.set(key.id, key);
        this.keysByContext.set(key.context, key);
        if (this.registeredAt !== null) this.appear(key);
        return key;
    }

    key(id) {
        const key = this.keys.get(id);
        if (!key) throw new Error(`there is no key or dial "${id}"`);
        return key;
    }

    dial(id) {
        const dial = this.key(id);
        if (dial.controller !== 'Encoder') throw new Error(`"${id}" is a key, not a dial`);
        return dial;
    }

    dials() {
        return [...this.keys.values()].filter((key) => key.controller === 'Encoder');
    }

    #freePlace() {
        const taken = new Set([...this.keys.values()].filter((key) => key.controller === 'Keypad').map((key) => `${key.column},${key.row}`));
        for (let index = 0; ; index += 1) {
            const place = { column: index % this.device.columns, row: Math.floor(index / this.device.columns) };
            if (!taken.has(`${place.column},${place.row}`)) return place;
        }
    }

    appear(key) {
        key.visible = true;
        key.disappearedAt = null;
        key.goneFaultSeen = false;
        this.#keyEvent('willAppear', key);
        this.emit('change', key);
    }

    // The application usually closes the key's inspector first; `closeInspector` false leaves it
    // open, as when a profile switches under an open inspector.
    disappear(key, { closeInspector = true } = {}) {
        if (closeInspector) this.closeInspector(key);
        key.visible = false;
        key.disappearedAt = this.record.now();
        this.#keyEvent('willDisappear', key);
        this.emit('change', key);
    }

    // `multiAction`: the key is a step of a multi-action, `{ desiredState }` being the state the
    // user chose for it in the multi-action editor (undefined: none is sent).
    keyDown(key, { multiAction = null } = {}) {
        this.#requireVisible(key, 'Keypad');
        this.#keyEvent('keyDown', key, multiAction);
    }

    keyUp(key, { multiAction = null } = {}) {
        this.#requireVisible(key, 'Keypad');
        this.#keyEvent('keyUp', key, multiAction);
    }

    // `ticks`: how far the dial turned, negative to the left; `pressed`: turned while held down.
    dialRotate(dial, ticks, { pressed = false } = {}) {
        if (!Number.isInteger(ticks) || ticks === 0) throw new Error(`a turn is a whole number of ticks other than 0, not ${ticks}`);
        this.#dialEvent('dialRotate', dial, { pressed, ticks });
    }

    dialDown(dial) {
        this.#dialEvent('dialDown', dial);
    }

    dialUp(dial) {
        this.#dialEvent('dialUp', dial);
    }

    // `tapPos`: where on the dial's 200 × 100 segment of the strip; `hold`: a long touch.
    touchTap(dial, { hold = false, tapPos = [100, 50] } = {}) {
        this.#dialEvent('touchTap', dial, { hold, tapPos });
    }

    // What the application does when the user changes a key's settings in its inspector.
    changeSettings(key, settings) {
        key.change('settings', settings, this.record.now());
        this.#keyEvent('didReceiveSettings', key);
        this.emit('change', key);
    }

    // Opens the key's property inspector. The returned values are what the application hands the
    // inspector page (connectElgatoStreamDeckSocket's arguments). The plugin hears of the inspector
    // once the page has connected and registered. One inspector is shown at a time.
    openInspector(key) {
        this.#requireVisible(key);
        if (key.inspector) return key.inspector.launch;
        for (const other of this.keys.values()) {
            if (other !== key) this.closeInspector(other);
        }
        const uuid = randomId();
        const launch = {
            port: this.port,
            uuid,
            registerEvent: INSPECTOR_REGISTER_EVENT,
            info: JSON.stringify(this.info()),
            actionInfo: JSON.stringify({
                action: key.action,
                context: key.context,
                device: this.device.id,
                payload: key.payload(),
            }),
        };
        key.inspector = { uuid, key, socket: null, launch };
        this.inspectors.set(uuid, key.inspector);
        this.record.note(`inspector of ${key.id} opened as ${uuid}`);
        return launch;
    }

    closeInspector(key) {
        const inspector = key.inspector;
        if (!inspector) return;
        key.inspector = null;
        this.inspectors.delete(inspector.uuid);
        this.record.note(`inspector of ${key.id} closed`);
        if (inspector.socket) {
            inspector.socket.close(1000);
            this.#toPlugin({
                action: key.action,
                context: key.context,
                device: this.device.id,
                event: 'propertyInspectorDidDisappear',
            });
        }
        this.emit('change', key);
    }

    // Ends the plugin's connection, as the application does when it quits.
    closePlugin() {
        this.record.note('closing the plugin connection');
        this.pluginSocket?.close(1000);
    }

    async shutdown() {
        for (const key of this.keys.values()) this.closeInspector(key);
        if (this.plugin?.running) {
            this.pluginSocket?.terminate();
            await this.plugin.stop();
        }
        for (const socket of this.server?.clients ?? []) socket.terminate();
        await new Promise((resolve) => (this.server ? this.server.close(() => resolve()) : resolve()));
    }

    problem(text) {
        this.problems.push(text);
        this.record.note(`PROBLEM: ${text}`);
    }

    #requireVisible(key, controller = key.controller) {
        if (key.controller !== controller) {
            throw new Error(controller === 'Keypad' ? `"${key.id}" is a dial: key events never go to a dial` : `"${key.id}" is a key, not a dial`);
        }
        if (!key.visible) throw new Error(`${key.controller === 'Keypad' ? 'key' : 'dial'} "${key.id}" is not on the page`);
    }

    #dialEvent(event, dial, extra) {
        this.#requireVisible(dial, 'Encoder');
        this.#toPlugin({
            action: dial.action,
            context: dial.context,
            device: this.device.id,
            event,
            payload: dial.eventPayload(extra),
        });
    }

    #keyEvent(event, key, multiAction = null) {
        if (multiAction?.desiredState !== undefined &&
            (!Number.isInteger(multiAction.desiredState) || multiAction.desiredState < 0 || multiAction.desiredState >= key.states)) {
            throw new Error(`key "${key.id}" has ${key.states} state(s): no desired state ${multiAction.desiredState}`);
        }
        this.#toPlugin({
            action: key.action,
            context: key.context,
            device: this.device.id,
            event,
            payload: multiAction ? key.payload({ multiAction: true, desiredState: multiAction.desiredState }) : key.payload(),
        });
    }

    #toPlugin(message) {
        if (!this.pluginSocket) return;
        const text = JSON.stringify(message);
        this.record.add('deck', 'plugin', text);
        this.pluginSocket.send(text);
    }

    #toInspector(inspector, message) {
        const text = JSON.stringify(message);
        this.record.add('deck', `inspector ${inspector.key.id}`, text);
        inspector.socket.send(text);
    }

    // A new connection is the plugin's or an inspector's; its first message says which.
    #accept(socket) {
        let role = null;
        socket.on('message', (data, isBinary) => {
            const text = data.toString('utf8');
            if (isBinary) {
                this.problem(`binary message from ${role?.name ?? 'a new connection'}: ${text}`);
                return;
            }
            if (role === null) {
                role = this.#register(socket, text);
                if (role === null) socket.close(1008);
                return;
            }
            role.handle(text);
        });
        socket.on('close', () => {
            if (role?.name === 'plugin') {
                this.record.note('plugin connection closed');
                this.pluginSocket = null;
                this.emit('change');
            } else if (role?.inspector && role.inspector.key.inspector === role.inspector) {
                this.closeInspector(role.inspector.key);
            }
        });
    }

    #register(socket, text) {
        let message = null;
        try {
            message = JSON.parse(text);
        } catch {
            // judged below as a wrong registration
        }
        if (message?.event === INSPECTOR_REGISTER_EVENT) return this.#registerInspector(socket, message, text);

        this.record.add('plugin', 'deck', text);
        const expected = JSON.stringify({ event: PLUGIN_REGISTER_EVENT, uuid: this.pluginUUID });
        if (this.pluginSocket || this.registeredAt !== null) {
            this.problem(`a second plugin connection: ${text}`);
            return null;
        }
        const registers = message?.event === PLUGIN_REGISTER_EVENT && message.uuid === this.pluginUUID;
        const refusal = registers ? this.conformance?.registration?.(text, expected) : `${expected}: ${text}`;
        if (refusal) {
            this.problem(`the plugin's first message is not its registration ${refusal}`);
            return null;
        }
        this.pluginSocket = socket;
        this.registeredAt = this.record.now();
        this.emit('registered');
        this.#toPlugin({
            device: this.device.id,
            deviceInfo: {
                name: this.device.name,
                size: { columns: this.device.columns, rows: this.device.rows },
                type: this.device.type,
            },
            event: 'deviceDidConnect',
        });
        for (const key of this.keys.values()) this.appear(key);
        return { name: 'plugin', handle: (next) => this.#fromPlugin(next) };
    }

    #registerInspector(socket, message, text) {
        const inspector = this.inspectors.get(message.uuid);
        this.record.add(`inspector ${inspector?.key.id ?? '?'}`, 'deck', text);
        if (!inspector || inspector.socket) {
            this.problem(`inspector registration for no open inspector: ${text}`);
            return null;
        }
        inspector.socket = socket;
        const key = inspector.key;
        this.#toPlugin({
            action: key.action,
            context: key.context,
            device: this.device.id,
            event: 'propertyInspectorDidAppear',
        });
        this.emit('change', key);
        return { name: `inspector ${key.id}`, inspector, handle: (next) => this.#fromInspector(inspector, next) };
    }

    #fromPlugin(text) {
        const entry = this.record.add('plugin', 'deck', text);
        let message;
        try {
            message = JSON.parse(text);
        } catch {
            this.problem(`the plugin sent text that is not JSON: ${text}`);
            return;
        }
        for (const problem of this.conformance?.message?.(text, message) ?? []) this.problem(problem);
        const event = message?.event;
        if (!PLUGIN_COMMANDS.has(event)) {
            this.problem(`the plugin sent an unknown command: ${text}`);
            return;
        }
        if (event === 'logMessage') {
            this.#log(message, text);
            return;
        }
        if (PLUGIN_WIDE_COMMANDS.has(event)) {
            this.#applyPluginWide(event, message);
            return;
        }
        const key = this.keysByContext.get(message.context);
        if (!key) {
            this.problem(`"${event}" for a context the application never gave: ${text}`);
            return;
        }
        if (!key.visible) {
            const goneFor = key.disappearedAt === null ? 0 : this.record.now() - key.disappearedAt;
            if (goneFor > this.goneGraceMs && !key.goneFaultSeen) {
                // Once per disappearance: a plugin that keeps at it would fill the report.
                key.goneFaultSeen = true;
                this.problem(`command for a key that disappeared (${key.id}, ${goneFor.toFixed(0)} ms after its willDisappear): ${text}`);
            } else if (goneFor > this.goneGraceMs) {
                this.record.note(`"${event}" for ${key.id}, gone for ${goneFor.toFixed(0)} ms: another command for a key that disappeared`);
            } else {
                this.record.note(`"${event}" for ${key.id}, which is not on the page: dropped`);
            }
            return;
        }
        if (event === 'setState' && message.payload?.state === key.state) entry.routine = true;
        if (key.controller === 'Encoder' ? event === 'setState' : DIAL_COMMANDS.has(event)) {
            // Once per key and command: a sweep that sends it every time would fill the report.
            const what = `"${event}" for ${key.controller === 'Encoder' ? 'a dial, which has no states' : 'a key, which has no touch strip'} (${key.id})`;
            if (key.misplacedSeen.has(event)) this.record.note(`again ${what}`);
            else this.problem(`${what}: ${text}`);
            key.misplacedSeen.add(event);
            return;
        }
        this.#apply(key, event, message, text);
        this.emit('change', key, event);
    }

    #applyPluginWide(event, message) {
        if (event === 'setGlobalSettings' && isObject(message.payload)) {
            this.globalSettings = message.payload;
        } else if (event === 'getGlobalSettings') {
            this.#toPlugin({ event: 'didReceiveGlobalSettings', payload: { settings: this.globalSettings } });
        } else {
            this.record.note(`"${event}" has no effect here`);
        }
    }

    // The application writes these to its own log; the simulator keeps them for expectations.
    #log(message, text) {
        const payload = message.payload;
        if (payload === null || typeof payload !== 'object' || Array.isArray(payload) || typeof payload.message !== 'string') {
            this.problem(`logMessage without a string message in its payload: ${text}`);
            return;
        }
        this.logMessages.push({ at: this.record.now(), message: payload.message });
        this.emit('change', null, 'logMessage');
    }

    #apply(key, event, message, text) {
        const payload = message.payload;
        switch (event) {
            case 'setTitle':
                if (typeof payload?.title !== 'string' || ![0, 1, 2].includes(payload.target)) {
                    this.problem(`malformed setTitle: ${text}`);
                    return;
                }
                if (key.controller === 'Encoder') key.changeTitle(payload.title, this.record.now());
                else key.change('title', payload.title, this.record.now());
                return;
            case 'setState':
                if (!Number.isInteger(payload?.state) || payload.state < 0 || payload.state >= key.states) {
                    this.problem(`setState outside the key's ${key.states} state(s): ${text}`);
                    return;
                }
                key.change('state', payload.state, this.record.now());
                return;
            case 'showAlert':
                key.alerts.push(this.record.now());
                return;
            case 'showOk':
                key.oks.push(this.record.now());
                return;
            case 'setSettings':
                if (payload === null || typeof payload !== 'object' || Array.isArray(payload)) {
                    this.problem(`setSettings without a settings object: ${text}`);
                    return;
                }
                key.change('settings', payload, this.record.now());
                return;
            case 'getSettings':
                this.#keyEvent('didReceiveSettings', key);
                return;
            case 'setFeedback':
                this.#applyFeedback(key, payload, text);
                return;
            case 'setFeedbackLayout':
                this.#applyLayout(key, payload, text);
                return;
            case 'setTriggerDescription':
                if (!isObject(payload) || Object.entries(payload).some(([name, value]) => !TRIGGER_DESCRIPTIONS.includes(name) || typeof value !== 'string')) {
                    this.problem(`setTriggerDescription takes strings for ${TRIGGER_DESCRIPTIONS.join(', ')} only: ${text}`);
                    return;
                }
                key.triggerDescription = payload;
                return;
            case 'sendToPropertyInspector':
                if (message.action !== key.action) {
                    this.problem(`sendToPropertyInspector names action ${message.action} for ${key.id}: ${text}`);
                }
                if (!key.inspector?.socket) {
                    this.record.note(`no inspector of ${key.id} is open: dropped`);
                    return;
                }
                this.#toInspector(key.inspector, {
                    action: key.action,
                    context: key.context,
                    event: 'sendToPropertyInspector',
                    payload,
                });
                return;
            default:
                this.record.note(`"${event}" has no effect here`);
        }
    }

    #applyFeedback(dial, payload, text) {
        if (!isObject(payload)) {
            this.problem(`setFeedback without an object of item values: ${text}`);
            return;
        }
        const unknown = dial.unknownItems(payload);
        if (unknown.length > 0) {
            this.problem(`setFeedback for item(s) ${unknown.join(', ')} that layout ${dial.layout.name} of ${dial.id} lacks: ${text}`);
            return;
        }
        const wrong = Object.entries(payload).filter(([, value]) => !['string', 'number'].includes(typeof value) && !isObject(value));
        if (wrong.length > 0) {
            this.problem(`setFeedback values are strings, numbers or objects of item properties: ${text}`);
            return;
        }
        dial.applyFeedback(payload, this.record.now());
    }

    #applyLayout(dial, payload, text) {
        let items;
        try {
            if (typeof payload?.layout !== 'string') throw new Error('no layout named');
            items = layoutItems(payload.layout, this.manifest?.bundleDir);
        } catch (error) {
            this.problem(`setFeedbackLayout for ${dial.id}: ${error.message}: ${text}`);
            return;
        }
        dial.changeLayout({ name: payload.layout, items }, this.record.now());
    }

    #fromInspector(inspector, text) {
        const key = inspector.key;
        this.record.add(`inspector ${key.id}`, 'deck', text);
        let message;
        try {
            message = JSON.parse(text);
        } catch {
            this.problem(`inspector of ${key.id} sent text that is not JSON: ${text}`);
            return;
        }
        if (message?.context !== inspector.uuid) {
            this.problem(`inspector of ${key.id} must name its own uuid as context: ${text}`);
            return;
        }
        switch (message.event) {
            case 'sendToPlugin':
                this.#toPlugin({ action: key.action, context: key.context, event: 'sendToPlugin', payload: message.payload });
                return;
            case 'setSettings':
                this.changeSettings(key, message.payload);
                return;
            case 'getSettings':
                this.#toInspector(inspector, {
                    action: key.action,
                    context: key.context,
                    device: this.device.id,
                    event: 'didReceiveSettings',
                    payload: key.payload(),
                });
                return;
            default:
                this.record.note(`"${message.event}" from an inspector has no effect here`);
        }
    }
}

function isObject(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
}
