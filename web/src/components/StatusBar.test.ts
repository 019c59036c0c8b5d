import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import StatusBar from './StatusBar.svelte';

afterEach(cleanup);

describe('StatusBar', () => {
  it.each([
    [{ running: true, engine: 'docker', version: '27.1.1' }, '1.4.0', 'docker 27.1.1', true, 'Vantrel v1.4.0'],
    [{ running: true, engine: 'podman', version: '5.0' }, 'unknown', 'podman 5.0', true, 'Vantrel vunknown'],
    [{ running: false, engine: 'podman', version: '' }, 'unknown', 'Docker not running', false, 'Vantrel vunknown'],
  ])('shows %o with version %s', (dockerStatus, version, left, running, right) => {
    const { container } = render(StatusBar, { dockerStatus, version });
    const dot = container.querySelector('.status-bar .status-left .dot')!;
    expect(dot.classList.contains('running')).toBe(running);
    expect(container.querySelector('.status-left')!.textContent!.trim()).toBe(left);
    expect(container.querySelector('.text-danger') !== null).toBe(!running);
    expect(container.querySelector('.status-right')!.textContent).toBe(right);
  });

  it('follows a later status', async () => {
    const { container, rerender } = render(StatusBar, {
      dockerStatus: { running: false, engine: '', version: '' },
      version: 'unknown',
    });
    await rerender({ dockerStatus: { running: true, engine: 'docker', version: '26' }, version: '2.0' });
    expect(container.querySelector('.dot')!.classList.contains('running')).toBe(true);
    expect(container.textContent).toContain('docker 26');
    expect(container.textContent).toContain('Vantrel v2.0');
  });
});
