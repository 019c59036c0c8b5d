// A stand-in for the shell's client: answers commands from a table of
// handlers and records every call.
import { launchConfigDefaults } from '../src/lib/launch_defaults';
import * as launches from '../src/stores/launches';
import * as workspaces from '../src/stores/workspaces';

export type Handler = (args: Record<string, unknown>) => unknown;
export type Call = [string, Record<string, unknown>];

export function fakeShell(handlers: Record<string, Handler>): Call[] {
  const calls: Call[] = [];
  window.__VANTREL__ = {
    invoke: (name: string, args: Record<string, unknown>) => {
      calls.push([name, args]);
      const handler = handlers[name];
      if (!handler) return Promise.reject(`Command ${name} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
  };
  return calls;
}

// A handler that fails with the given error string.
export const fail = (message: string) => () => {
  throw message;
};

export const named = (calls: Call[], name: string) => calls.filter(([n]) => n === name).map(([, args]) => args);

// The stores live as long as the page; tests start each from the page's
// initial values.
export async function resetStores(): Promise<void> {
  workspaces.currentWorkspace.set('');
  await launches.flushSave(); // with no workspace open: drops a pending save, writes nothing
  workspaces.workspaceList.set([]);
  workspaces.currentDisplayName.set('');
  workspaces.profileList.set([]);
  launches.launchList.set([]);
  launches.currentLaunchName.set('default');
  launches.currentShared.set(false);
  launches.currentConfig.set({ ...launchConfigDefaults });
  launches.loadFailure.set(null);
  launches.saveFailure.set('');
  workspaces.workspacesSaveFailure.set('');
}

// Makes `name` the current launch of `workspace`, loaded through the shell,
// the way the page selects a launch; the calls it makes are left out of
// `calls`. The shell's handlers must answer `load_launch`.
export async function openLaunch(calls: Call[], workspace: string, name: string, shared = false): Promise<void> {
  workspaces.currentWorkspace.set(workspace);
  await launches.selectLaunch(name, shared);
  calls.length = 0;
}
