// Plays a property inspector page: connects with the values the application hands the page,
// registers, keeps every message it receives and sends to the plugin through the application.

import WebSocket from 'ws';

export class InspectorClient {
    // `now` is the clock in which arrival times are kept.
    constructor(launch, now) {
        this.launch = launch;
        this.now = now;
        this.action = JSON.parse(launch.actionInfo).action;
        this.received = [];
        // Index of the first message an expectation may still match.
        this.cursor = 0;
        this.listeners = new Set();
    }

    async connect() {
        this.socket = new WebSocket(`ws://127.0.0.1:${this.launch.port}`);
        await new Promise((resolve, reject) => {
            this.socket.once('open', resolve);
            this.socket.once('error', reject);
        });
        this.socket.on('message', (data) => {
            this.received.push({ at: this.now(), message: JSON.parse(data.toString('utf8')) });
            for (const listener of this.listeners) listener();
        });
        this.socket.send(JSON.stringify({ event: this.launch.registerEvent, uuid: this.launch.uuid }));
        return this;
    }

    sendToPlugin(payload) {
        this.socket.send(JSON.stringify({
            action: this.action,
            context: this.launch.uuid,
            event: 'sendToPlugin',
            payload,
        }));
    }

    // Calls `listener` on every message until the returned function is called.
    watch(listener) {
        this.listeners.add(listener);
        return () => this.listeners.delete(listener);
    }

    close() {
        this.socket?.close(1000);
    }
}
